/*
 * Interns texts in one table for the process, behind a mutex. The table holds weak references, so
 * a text dies with its last copy, whose deleter, Forget, removes the entry; static texts are also
 * held strongly.
 */
#include "OLT/ImmutableString.h"

#include "qelcore/ProcessWide.h"

#include <map>
#include <mutex>
#include <set>

namespace OLT
{
namespace
{

using Text = std::shared_ptr<const std::string>;

struct InternTable
{
    std::mutex mMutex;
    std::map<std::string, std::weak_ptr<const std::string>, std::less<>> mTexts;
    std::set<Text> mStaticTexts;
};

void Forget(const std::string* inText)
{
    const std::unique_ptr<const std::string> text(inText);
    auto& table = qelcore::ProcessWide<InternTable>();
    const std::lock_guard lock(table.mMutex);
    // Another thread may have interned the same text anew since the last copy went.
    if (const auto found = table.mTexts.find(*text); found != table.mTexts.end() && found->second.expired())
        table.mTexts.erase(found);
}

} // namespace

ImmutableString ImmutableString::CreateDynamic(std::string_view inText)
{
    ImmutableString string;
    if (inText.empty())
        return string;

    // Declared before the lock, so a candidate that loses to an existing text is destroyed after
    // the unlock. Its deleter takes the same mutex and would otherwise deadlock.
    const Text candidate(new std::string(inText), Forget);
    auto& table = qelcore::ProcessWide<InternTable>();
    const std::lock_guard lock(table.mMutex);
    auto& entry = table.mTexts[*candidate];
    string.mText = entry.lock();
    if (!string.mText)
        entry = string.mText = candidate;
    return string;
}

ImmutableString ImmutableString::CreateStatic(std::string_view inText)
{
    ImmutableString string = CreateDynamic(inText);
    auto& table = qelcore::ProcessWide<InternTable>();
    const std::lock_guard lock(table.mMutex);
    table.mStaticTexts.insert(string.mText);
    // Shares no ownership, so copies touch no reference count; mStaticTexts keeps the text alive.
    string.mText = Text(Text(), string.mText.get());
    return string;
}

} // namespace OLT
