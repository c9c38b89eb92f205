/*
 * Declares the exceptions of the component layer under one base, so that a handler can catch them
 * together, or as std::exception.
 */
#pragma once

#include <exception>

namespace OLT
{

class Exception : public std::exception
{
public:
    const char* what() const noexcept override;
};

class NullInterfaceException : public Exception
{
public:
    const char* what() const noexcept override;
};

class IllegalComparisonException : public Exception
{
public:
    const char* what() const noexcept override;
};

class InterfaceNotFoundException : public Exception
{
public:
    const char* what() const noexcept override;
};

// Never returns, so callers need no path after it.
[[noreturn]] void ThrowNullInterface();

} // namespace OLT
