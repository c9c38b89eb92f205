#pragma once

#include <compare>
#include <memory>
#include <string>
#include <string_view>

namespace OLT
{

/// An interned UTF-8 string: equal texts are one object, so equality is a comparison of pointers.
class ImmutableString
{
public:
    ImmutableString() = default;

    /// A text that stays for the life of the process and costs nothing to copy: for constants.
    static ImmutableString CreateStatic(std::string_view inText);

    /// A text that goes with its last copy.
    static ImmutableString CreateDynamic(std::string_view inText);

    std::string_view View() const { return mText ? std::string_view(*mText) : std::string_view(""); }
    const char* c_str() const { return View().data(); }
    std::size_t size() const { return View().size(); }
    bool empty() const { return !mText; }

    /// Negative, 0 or positive, by the bytes.
    int Compare(std::string_view inOther) const { return View().compare(inOther); }
    int Compare(const ImmutableString& inOther) const { return Compare(inOther.View()); }

    bool operator==(const ImmutableString& inOther) const { return mText == inOther.mText; }
    std::strong_ordering operator<=>(const ImmutableString& inOther) const { return Compare(inOther) <=> 0; }

private:
    std::shared_ptr<const std::string> mText; ///< Null for the empty text.
};

} // namespace OLT
