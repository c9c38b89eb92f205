/*
 * Gives each exception a fixed text from a string literal, so what() allocates nothing, and holds
 * the one throw that InterfaceRef and Require use for a null reference.
 */
#include "OLT/Exception.h"

namespace OLT
{

const char* Exception::what() const noexcept
{
    return "OLT::Exception";
}

const char* NullInterfaceException::what() const noexcept
{
    return "A NULL interface pointer has been dereferenced.";
}

const char* IllegalComparisonException::what() const noexcept
{
    return "A comparison of two refs has failed because we are unable to convert one of them to OLTUnknown.";
}

const char* InterfaceNotFoundException::what() const noexcept
{
    return "The requested interface has not been registered.";
}

void ThrowNullInterface()
{
    throw NullInterfaceException();
}

} // namespace OLT
