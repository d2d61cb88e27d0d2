// The library the modules program loads: two exports its export list numbers 1 and 2, each
// answering a number of its own, so that a caller can tell which one it found.
extern "C" int LibraryAnswer(void) {
    return 42;
}

extern "C" int LibrarySecond(void) {
    return 7;
}
