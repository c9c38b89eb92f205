#pragma once

#include <memory>

namespace OLT
{

/// Shares an object that is not a component.
template <class T>
using ObjectPtr = std::shared_ptr<T>;

} // namespace OLT
