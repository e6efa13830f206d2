# make docs: the figures of README.md and docs/*.md written again from the current build
# (scripts/doc-figures.py); make test checks them and the links between the pages.

.PHONY: docs

docs: build dos dos-vbedump image
	scripts/doc-figures.py --pixmora $(BUILD)/run/pixmora --build $(BUILD)
