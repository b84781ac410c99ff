#pragma once

#include <stdexcept>
#include <string>

namespace tarvonel {

// Base of every error the program throws on purpose. Handlers let these escape to the
// application-wide guard, which discards them; the failing handler stops where it failed.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An operating-system call failed; `code` is the system's error number.
class OsError : public Error {
public:
    OsError(const std::string& what, int code) : Error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

} // namespace tarvonel
