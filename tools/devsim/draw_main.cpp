// devsim-draw: the device tool's commands that draw the screen, `screenshot`, `screenrecord` and
// `view`, apart from devsim so that only they load the drawing, picture and web libraries. devsim
// runs it in its own place with the command's parsed words: devsim-draw screenshot ROOT FILE
// SCALE, devsim-draw screenrecord ROOT FILE SCALE SECONDS, or devsim-draw view ROOT PORT; and as
// a child for a recording's screen check: devsim-draw compare ROOT GOLDEN ACTUAL DIFFERENCE
// TOLERANCE check|update.
#include "commands/screen.h"
#include "view/view_command.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "screenshot" && argc == 5) {
        return devsim::take_screenshot(argv[2], argv[3], std::atoi(argv[4]));
    }
    if (command == "screenrecord" && argc == 6) {
        return devsim::record_screen(argv[2], argv[3], std::atoi(argv[4]), std::atof(argv[5]));
    }
    if (command == "view" && argc == 4) {
        return devsim::serve_view(argv[2], std::atoi(argv[3]));
    }
    if (command == "compare" && argc == 8) {
        std::string_view mode = argv[7];
        return devsim::compare_screen(
            argv[2], {argv[3], argv[4], argv[5], std::atoi(argv[6]), mode == "update"});
    }
    std::cerr << "devsim-draw is run by devsim: use devsim screenshot, screenrecord or view\n";
    return 2;
}
