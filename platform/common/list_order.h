// The order of a sorted list box's items, which the device's list box and the client library's
// batch of additions share. Items are compared character by character, letters without regard
// to case; a character ranks first by its kind, punctuation (every ASCII character that is
// neither a digit nor a letter, the blank, "." and "\" among them) before digits, digits before
// letters, letters before every other character, and within a kind by its code (letters folded
// to lower case). An item that is the beginning of another sorts before it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace device {

bool list_sorts_before(std::u16string_view left, std::u16string_view right);

// A list's items in list order. Each text stays where it was stored; the order is a list of
// those places, so that an insertion moves four bytes an item rather than whole strings.
class ListItems {
  public:
    ListItems() = default;
    explicit ListItems(std::vector<std::u16string> items) : texts_(std::move(items)) {
        for (std::size_t index = 0; index < texts_.size(); ++index) {
            order_.push_back(static_cast<std::uint32_t>(index));
            text_size_ += texts_[index].size();
        }
    }

    std::size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    const std::u16string& operator[](std::size_t index) const { return texts_[order_[index]]; }
    std::size_t text_size() const { return text_size_; }

    // Where a text goes in sorted order: before the first item equal to it.
    std::size_t sorted_place(std::u16string_view text) const {
        auto place = std::lower_bound(order_.begin(), order_.end(), text,
                                      [this](std::uint32_t item, std::u16string_view added) {
                                          return list_sorts_before(texts_[item], added);
                                      });
        return static_cast<std::size_t>(place - order_.begin());
    }
    void insert(std::size_t index, std::u16string text) {
        text_size_ += text.size();
        order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(index),
                      static_cast<std::uint32_t>(texts_.size()));
        texts_.push_back(std::move(text));
    }
    void clear() {
        texts_.clear();
        order_.clear();
        text_size_ = 0;
    }
    std::vector<std::u16string> in_order() const {
        std::vector<std::u16string> items;
        items.reserve(order_.size());
        for (std::uint32_t item : order_) {
            items.push_back(texts_[item]);
        }
        return items;
    }

  private:
    std::vector<std::u16string> texts_;
    std::vector<std::uint32_t> order_;
    std::size_t text_size_ = 0;
};

} // namespace device
