// expect screen: the screen against its golden picture, compared by devsim-draw, which draws it
// (devsim itself loads no drawing library). A screen that differs leaves the screen and the
// difference beside the golden picture, or with a copy of it in the results folder.
#include "checks.h"

#include "../../commands/screen.h"

namespace devsim {

namespace fs = std::filesystem;

CheckFailure check_screen(const fs::path& root, const CheckWords& words, const Arguments& arguments,
                          const CheckPlace& place) {
    if (words.size() != 1) {
        return "expect screen takes the golden picture's NAME";
    }
    const std::string& name = words[0];
    fs::path golden = name;
    if (!place.golden_folder.empty()) {
        if (!is_screen_name(name)) {
            return "\"" + name + "\" is no screen name: letters, digits, '.', '-' and '_'";
        }
        auto profile = running_profile(root);
        if (!profile) {
            return "the device did not say its display";
        }
        golden = golden_picture(place.golden_folder, *profile, name);
    }
    fs::path results = place.results.empty() ? golden.parent_path() : place.results;
    std::string stem = golden.stem().string();
    fs::path actual = results / (stem + ".actual.png");
    fs::path difference = results / (stem + ".difference.png");
    auto compared =
        run_draw({"compare", root.string(), golden.string(), actual.string(), difference.string(),
                  arguments.text("--tolerance"), place.update ? "update" : "check"});
    std::error_code error;
    if (compared.exit_code == 0) {
        fs::remove(actual, error);
        return std::nullopt;
    }
    if (!place.results.empty() && fs::exists(golden, error)) {
        fs::copy_file(golden, results / (stem + ".golden.png"),
                      fs::copy_options::overwrite_existing, error);
    }
    return compared.said.empty() ? "the screen could not be compared" : compared.said;
}

} // namespace devsim
