#include "list_order.h"

#include "text.h"

#include <algorithm>

namespace device {

namespace {

// A chunk that grows past this many items is split in two.
constexpr std::size_t chunk_limit = 1024;

std::uint32_t rank_of(char16_t character) {
    if (character >= u'0' && character <= u'9') {
        return 1;
    }
    if ((character >= u'a' && character <= u'z') || (character >= u'A' && character <= u'Z')) {
        return 2;
    }
    return character < 0x80 ? 0 : 3;
}

// The rank sits above all 16 bits of the folded character, so kind outweighs code: "_" gives
// 0x0005F and "7" gives 0x10037, which puts "_" first although its own code is the higher.
char32_t key_of(char16_t character) {
    char16_t folded = fold_case(character);
    return static_cast<char32_t>(rank_of(folded) << 16 | folded);
}

} // namespace

bool list_sorts_before(std::u16string_view left, std::u16string_view right) {
    std::size_t common = std::min(left.size(), right.size());
    for (std::size_t index = 0; index < common; ++index) {
        char32_t a = key_of(left[index]);
        char32_t b = key_of(right[index]);
        if (a != b) {
            return a < b;
        }
    }
    // Equal texts answer false both ways round, as a strict ordering must.
    return left.size() < right.size();
}

std::u32string list_order_key(std::u16string_view text) {
    std::u32string key(text.size(), U'\0');
    std::transform(text.begin(), text.end(), key.begin(), key_of);
    return key;
}

ListItems::ListItems(std::vector<std::u16string> items) {
    for (auto& text : items) {
        insert(size_, std::move(text));
    }
}

// With chunks of 600 and 500 items, index 700 gives chunk 1, offset 100. Index 1100, the size,
// gives chunk 1, offset 500: a spot to insert at, but not one to read.
std::pair<std::size_t, std::size_t> ListItems::locate(std::size_t index) const {
    for (std::size_t chunk = 0; chunk < chunks_.size(); ++chunk) {
        if (index < chunks_[chunk].size()) {
            return {chunk, index};
        }
        index -= chunks_[chunk].size();
    }
    if (chunks_.empty()) {
        return {0, 0};
    }
    return {chunks_.size() - 1, chunks_.back().size() + index};
}

std::uint32_t ListItems::place_of(std::size_t index) const {
    auto [chunk, offset] = locate(index);
    return chunks_[chunk][offset];
}

void ListItems::insert_at(std::size_t chunk, std::size_t offset, std::u16string text,
                          std::u32string key) {
    std::uint32_t place = 0;
    if (!free_places_.empty()) {
        place = free_places_.back();
        free_places_.pop_back();
        texts_[place] = std::move(text);
        keys_[place] = std::move(key);
        data_[place] = 0;
    } else {
        place = static_cast<std::uint32_t>(texts_.size());
        texts_.push_back(std::move(text));
        keys_.push_back(std::move(key));
        data_.push_back(0);
    }
    text_size_ += texts_[place].size();
    ++size_;
    if (chunks_.empty()) {
        chunks_.emplace_back();
    }
    Chunk& target = chunks_[chunk];
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(offset), place);
    if (target.size() > chunk_limit) {
        auto middle = target.begin() + static_cast<std::ptrdiff_t>(target.size() / 2);
        Chunk second(middle, target.end());
        target.erase(middle, target.end());
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(second));
    }
}

std::size_t ListItems::insert_sorted(std::u16string text) {
    std::u32string key = list_order_key(text);
    // The first chunk whose last item does not sort before the text holds its place.
    auto chunk = std::partition_point(chunks_.begin(), chunks_.end(),
                                      [&](const Chunk& each) { return keys_[each.back()] < key; });
    // No chunk ends at or after the key, or there are none yet: the text goes at the very end.
    if (chunk == chunks_.end()) {
        std::size_t index = size_;
        auto [last, end] = locate(index);
        insert_at(last, end, std::move(text), std::move(key));
        return index;
    }
    auto within = std::partition_point(chunk->begin(), chunk->end(),
                                       [&](std::uint32_t place) { return keys_[place] < key; });
    std::size_t index = static_cast<std::size_t>(within - chunk->begin());
    // The offset counts within one chunk, so the sizes of the chunks before it are added to give
    // the index in the list.
    for (auto before = chunks_.begin(); before != chunk; ++before) {
        index += before->size();
    }
    insert_at(static_cast<std::size_t>(chunk - chunks_.begin()),
              static_cast<std::size_t>(within - chunk->begin()), std::move(text), std::move(key));
    return index;
}

void ListItems::insert(std::size_t index, std::u16string text) {
    std::u32string key = list_order_key(text);
    auto [chunk, offset] = locate(std::min(index, size_));
    insert_at(chunk, offset, std::move(text), std::move(key));
}

void ListItems::erase(std::size_t index) {
    auto [chunk, offset] = locate(index);
    Chunk& target = chunks_[chunk];
    std::uint32_t place = target[offset];
    text_size_ -= texts_[place].size();
    --size_;
    // The place is emptied and not removed, since removing it would shift the later places that
    // the chunks refer to.
    texts_[place] = {};
    keys_[place] = {};
    free_places_.push_back(place);
    target.erase(target.begin() + static_cast<std::ptrdiff_t>(offset));
    // insert_sorted reads the last item of a chunk unchecked, so an emptied chunk has to go.
    if (target.empty()) {
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk));
    }
}

void ListItems::clear() {
    *this = ListItems();
}

std::vector<std::u16string> ListItems::in_order() const {
    std::vector<std::u16string> items;
    items.reserve(size_);
    for (const Chunk& chunk : chunks_) {
        for (std::uint32_t place : chunk) {
            items.push_back(texts_[place]);
        }
    }
    return items;
}

} // namespace device
