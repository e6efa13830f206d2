# make fonts: rebuilds fonts/*.fnt, the host ROM character sets and docs/fonts.png from the
# source packages (scripts/packages/fonts.txt and the pinned npm packages in scripts/fonts/).
FONTTOOLS := $(BUILD)/fonttools

.PHONY: fonts font-tools
font-tools: deps-fonts
	cmake -S tools -B $(FONTTOOLS) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(FONTTOOLS) -j$(JOBS)

fonts: font-tools
	scripts/fonts/make-fonts.sh $(FONTTOOLS)/pixmora-fontconv . debian -
	scripts/fonts/install-npm-sources.sh $(BUILD)/font-npm
	scripts/fonts/make-fonts.sh $(FONTTOOLS)/pixmora-fontconv . npm $(BUILD)/font-npm
	$(FONTTOOLS)/pixmora-fontview --sheet fonts -o docs/fonts.png --scale 2
