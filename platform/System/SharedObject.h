#pragma once

#include <memory>
#include <string>

namespace System
{

/// An open shared object. Its code stays mapped after the last copy has gone, because that copy may be dropped by a
/// thread that is still running it.
using SharedObject = std::shared_ptr<void>;

/// Opens that very file: a bare name is not searched for. Throws std::runtime_error with the loader's reason.
SharedObject OpenSharedObject(const std::string& inPath);

/// Null when it exports nothing of that name.
void* FindSymbol(const SharedObject& inObject, const std::string& inName);

} // namespace System
