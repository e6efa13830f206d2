// The headless frontend: the program runs on the virtual clock, and the screen goes to PNG files.
#include "host/frontends/frontend.h"

namespace vpc {

namespace {

class HeadlessFrontend final : public Frontend {
public:
    int Run(const Card& card, const Options& options, ProgramEntry program) override {
        return RunProgram(card, options, program);
    }
};

}  // namespace

std::unique_ptr<Frontend> MakeHeadlessFrontend() { return std::make_unique<HeadlessFrontend>(); }

}  // namespace vpc
