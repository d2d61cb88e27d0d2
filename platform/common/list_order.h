// The order of a sorted list box's items, which the device's list box and the client library's
// batch of additions share. Items are compared character by character, letters without regard
// to case; a character ranks first by its kind, punctuation (every ASCII character that is
// neither a digit nor a letter, the blank, "." and "\" among them) before digits, digits before
// letters, letters before every other character, and within a kind by its code (letters folded
// to lower case). An item that is the beginning of another sorts before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace device {

bool list_sorts_before(std::u16string_view left, std::u16string_view right);

// A text's ordering key: one unit a character, its kind above its folded code, so that keys
// compare as plain strings in the list's order. An item's key is made once, when it is added.
std::u32string list_order_key(std::u16string_view text);

// A list's items in list order. Each text stays where it was stored, beside its key; the order is
// kept in chunks of places, so that an insertion or a deletion moves at most a chunk's four-byte
// places, whatever the list holds, and finding an index walks the chunks' sizes. Each item also
// holds a value of its program's own (LB_SETITEMDATA), 0 when it is added.
class ListItems {
  public:
    ListItems() = default;
    explicit ListItems(std::vector<std::u16string> items);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::u16string& operator[](std::size_t index) const { return texts_[place_of(index)]; }
    std::size_t text_size() const { return text_size_; }
    std::int64_t data(std::size_t index) const { return data_[place_of(index)]; }
    void set_data(std::size_t index, std::int64_t value) { data_[place_of(index)] = value; }

    // Inserts the text in sorted order, before the first item equal to it; answers its index.
    std::size_t insert_sorted(std::u16string text);
    // Inserts before the item at `index` (at the end for size()).
    void insert(std::size_t index, std::u16string text);
    void erase(std::size_t index);
    void clear();
    std::vector<std::u16string> in_order() const;

  private:
    using Chunk = std::vector<std::uint32_t>;
    // The chunk that holds `index` and the index within it; the last chunk's end for size().
    std::pair<std::size_t, std::size_t> locate(std::size_t index) const;
    std::uint32_t place_of(std::size_t index) const;
    void insert_at(std::size_t chunk, std::size_t offset, std::u16string text, std::u32string key);

    std::vector<std::u16string> texts_;
    std::vector<std::u32string> keys_;
    std::vector<std::int64_t> data_;
    std::vector<std::uint32_t> free_places_; // places of erased items, for the next insertion
    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
    std::size_t text_size_ = 0;
};

} // namespace device
