// A value or the reason there is none: the platform's errors travel as values.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace device {

struct Failure {
    std::uint32_t code = 0; // the device's error number (ERROR_FILE_NOT_FOUND, ...)
    std::string message;
};

template <typename T> class Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    T& operator*() { return value(); }
    T* operator->() { return &value(); }
    const Failure& failure() const { return std::get<1>(state_); }

  private:
    std::variant<T, Failure> state_;
};

} // namespace device
