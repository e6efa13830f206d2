// The host program's command line, GNU style: --name VALUE or --name=VALUE.
#include "host/command_line.h"

namespace vpc {

// Written by hand: the ranges, defaults and names here have to be kept in step with TakesValue,
// Apply, ParseCommandLine and the defaults in CommandLine.
const char* const USAGE = "Usage: pixmora [OPTION]...\n"
                          "Run Pixmora on the virtual PC.\n"
                          "\n"
                          "      --headless        run without a window (also the case without a display)\n"
                          "      --keys SCRIPT     type keys: comma-separated keys (a character, Esc, Enter,\n"
                          "                        Space, Tab, Backspace, Up, Down, Left, Right, Home, End,\n"
                          "                        PgUp, PgDn, Ins, Del, F1-F12) and pauses (3s, 250ms)\n"
                          "      --shots DIR       write the screen as DIR/001.png, 002.png, ... at the start\n"
                          "                        of every timed key wait (older ones are removed first)\n"
                          "      --clock HH:MM:SS  start the virtual clock at this time (default 12:00:00)\n"
                          "      --card NAME|FILE  graphics card: a built-in one (default: default), or a\n"
                          "                        profile file (text, or a capture such as VBEDUMP.BIN)\n"
                          "      --cards           list the built-in cards and exit\n"
                          "      --report          print the card report (VBEINFO.TXT) of the card and exit\n"
                          "      --test-modes      run VBEDUMP's mode test on the card, print its VBETEST.TXT\n"
                          "                        and exit (--keys and --shots apply)\n"
                          "      --dir DIR         the DOS current directory, which holds the fonts folder and\n"
                          "                        gets the photo SCHIRM.BMP (default: the working directory\n"
                          "                        when it has a fonts folder, else $XDG_DATA_HOME/pixmora-dos,\n"
                          "                        by default ~/.local/share/pixmora-dos, filled on first use)\n"
                          "      --no-mouse        run without a mouse driver\n"
                          "      --scale N         enlarge the window N times (1-8; default: fit the desktop)\n"
                          "      --help            display this help and exit\n"
                          "\n"
                          "Exit status: the program's own (0 normal end, 1 no VESA, 2 no mode,\n"
                          "3 file error), 64 usage error, 65 bad card profile, 69 the window's display\n"
                          "went away, 73 a screenshot cannot be written, 125 waiting for a key that can\n"
                          "never come (the key script is used up).\n";

namespace {

// Each name listed here needs a branch in Apply, which returns true for a name it does not know,
// so the value would be dropped without an error.
bool TakesValue(const std::string& name) {
    return name == "--keys" || name == "--shots" || name == "--clock" || name == "--card" || name == "--dir" ||
           name == "--scale";
}

// Checks one value and stores it in line; on false, error holds the message and the option's own
// field may be left as it was.
bool Apply(const std::string& name, const std::string& value, CommandLine& line, std::string& error) {
    Options& o = line.options;
    // Only --keys may be empty, so --keys= passes an empty script on to ParseKeyScript, while
    // --card= is refused here.
    if (value.empty() && name != "--keys") {
        error = "option '" + name + "' needs a non-empty value";
        return false;
    }
    if (name == "--keys") {
        try {
            // Parsed only to catch errors while the message can still be a usage error; the result
            // is dropped and the script is stored as text.
            ParseKeyScript(value);
        } catch (const KeyScriptError& e) {
            error = e.message;
            return false;
        }
        o.keys = value;
    } else if (name == "--shots") {
        o.shotsDir = value;
    } else if (name == "--clock") {
        if (!ParseClock(value, o.clockStart)) {
            error = "--clock wants HH:MM:SS, not '" + value + "'";
            return false;
        }
    } else if (name == "--card") {
        line.card = value;
    } else if (name == "--dir") {
        o.dosDir = value;
        line.dosDirGiven = true;
    } else if (name == "--scale") {
        // Exactly one digit is accepted, so 08, +2 and 10 all fail. 0 is refused too: it is the
        // field's default, which fits the desktop, and is reached by leaving the option out.
        if (value.size() != 1 || value[0] < '1' || value[0] > '8') {
            error = "--scale wants a whole number from 1 to 8, not '" + value + "'";
            return false;
        }
        // The check above leaves one character from '1' to '8', so the subtraction gives its
        // number: '3' becomes 3.
        line.scale = value[0] - '0';
    }
    return true;
}

}  // namespace

// Reads the arguments from left to right, skipping the program name in argv[0]. A repeated value
// option overwrites the earlier one. The first error ends the loop, and line then keeps what
// earlier arguments set, so a caller should not use it after false.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Splits at the first equals sign only: --dir=a=b gives the name --dir and the value a=b.
        // Without a sign, find returns npos and substr takes the whole argument.
        std::string name = arg.substr(0, arg.find('='));
        // The name is shorter than the argument only when a sign was found, so --keys= counts as
        // having an inline value, though an empty one.
        bool inlineValue = name.size() < arg.size();
        if (TakesValue(name)) {
            std::string value;
            if (inlineValue) {
                value = arg.substr(name.size() + 1);
            } else if (i + 1 < argc) {
                // Takes the next argument whatever it looks like and steps over it: --card --help
                // names a card called --help and shows no help.
                value = argv[++i];
            } else {
                error = "option '" + name + "' requires an argument";
                return false;
            }
            if (!Apply(name, value, line, error)) return false;
            continue;
        }
        // Caught before the comparisons below, which test the whole argument; --headless=1 would
        // match none of them and be reported as unrecognized.
        if (inlineValue && (name == "--headless" || name == "--no-mouse" || name == "--help" || name == "--report" ||
                            name == "--test-modes" || name == "--cards")) {
            error = "option '" + name + "' doesn't allow an argument";
            return false;
        }
        if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--no-mouse") {
            line.options.mouse = false;
        } else if (arg == "--help") {
            // Parsing goes on after this flag, so a later mistake is still an error, and --help,
            // --report, --cards and --test-modes can all be set together; which one wins is left
            // to the caller.
            line.help = true;
        } else if (arg == "--report") {
            line.report = true;
        } else if (arg == "--cards") {
            line.listCards = true;
        } else if (arg == "--test-modes") {
            line.testModes = true;
        } else if (arg.rfind("-", 0) == 0) {
            // The rfind from position 0 is a starts-with test, so a lone dash and single-dash
            // forms such as -h end here as well.
            error = "unrecognized option '" + arg + "'";
            return false;
        } else {
            // The program takes no positional arguments; an empty argument also lands here.
            error = "unexpected argument '" + arg + "'";
            return false;
        }
    }
    return true;
}

}  // namespace vpc
