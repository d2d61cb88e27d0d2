// `devsim mark`: a screen pinned while recording. The golden picture is drawn at once, beside
// the recording (expect.h's golden_picture); the check goes into the recording through the
// device's log, in its place among the inputs, as the recorder writes every noted command.
#include "mark_command.h"

#include "checks/expect.h"
#include "../commands/screen.h"
#include "../device/display_profile.h"
#include "../device/requests.h"
#include "../recording/record_commands.h"

#include <iostream>

namespace devsim {

int mark_screen(const std::filesystem::path& root, const std::string& name) {
    if (!is_screen_name(name)) {
        report("\"" + name + "\" is no screen name: letters, digits, '.', '-' and '_'");
        return 2;
    }
    auto recording = running_recording(root);
    if (!recording) {
        report("no recording of the device at " + root.string() +
               " runs: devsim record FILE starts one");
        return 1;
    }
    auto profile = running_profile(root);
    if (!profile) {
        report("the device did not say its display");
        return 1;
    }
    auto golden = golden_picture(golden_folder_of(*recording), *profile, name);
    auto drawn = run_draw({"compare", root.string(), golden.string(), "", "", "0", "update"});
    if (drawn.exit_code != 0) {
        report(drawn.said.empty() ? "cannot draw the screen" : drawn.said);
        return 1;
    }
    auto connection = connect_or_report(root);
    if (!connection || !note_for_recordings(*connection, {"expect", "screen", name})) {
        return 1;
    }
    std::cout << "marked " << name << ": " << golden.string() << "\n";
    return 0;
}

} // namespace devsim
