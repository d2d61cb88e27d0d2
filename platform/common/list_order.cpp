#include "list_order.h"

#include "text.h"

namespace device {

namespace {

int rank_of(char16_t character) {
    if (character >= u'0' && character <= u'9') {
        return 1;
    }
    if ((character >= u'a' && character <= u'z') || (character >= u'A' && character <= u'Z')) {
        return 2;
    }
    return character < 0x80 ? 0 : 3;
}

} // namespace

bool list_sorts_before(std::u16string_view left, std::u16string_view right) {
    std::size_t common = std::min(left.size(), right.size());
    for (std::size_t index = 0; index < common; ++index) {
        char16_t a = fold_case(left[index]);
        char16_t b = fold_case(right[index]);
        int rank_a = rank_of(a);
        int rank_b = rank_of(b);
        if (rank_a != rank_b) {
            return rank_a < rank_b;
        }
        if (a != b) {
            return a < b;
        }
    }
    return left.size() < right.size();
}

} // namespace device
