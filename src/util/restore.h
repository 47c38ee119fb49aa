// Restore<T>: puts a variable back when the scope ends, also through an exception. For the
// program-wide settings variables that a function changes for the time of one call.
#pragma once

namespace ventor::util {

template <typename T>
class Restore {
 public:
  explicit Restore(T& var) : var_(var), kept_(var) {}
  ~Restore() { var_ = kept_; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& var_;
  T kept_;
};

}  // namespace ventor::util
