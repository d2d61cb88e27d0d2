// devsim: drives a simulated device, for people and for tests.
#include "cli/command_line.h"

int main(int argc, char** argv) {
    return devsim::run_command_line(argc, argv);
}
