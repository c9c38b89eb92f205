/*
 * Loads libraries through dlopen and shares the handle, which the last copy passes to dlclose.
 */
#include "System/SharedObject.h"

#include <dlfcn.h>
#include <stdexcept>

namespace System
{

SharedObject OpenSharedObject(const std::string& inPath)
{
    // dlopen searches for a name without a slash, so "a.so" becomes "./a.so".
    const std::string path = inPath.starts_with('/') ? inPath : "./" + inPath;
    void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        throw std::runtime_error(dlerror());
    return {handle, dlclose};
}

void* FindSymbol(const SharedObject& inObject, const std::string& inName)
{
    return dlsym(inObject.get(), inName.c_str());
}

} // namespace System
