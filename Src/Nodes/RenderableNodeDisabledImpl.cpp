/*
 * Wraps one input node in a node of another type that adds no properties or operator of its own
 * and passes on the input's flags.
 */
#include "Nodes/RenderableNodeDisabledImpl.h"

#include "Graph/RenderableNodeCommonImpl.h"

namespace Korv
{
namespace
{

class RenderableNodeDisabledImpl final : public OLT::Component<RenderableNodeDisabledImpl, RenderableNodeCommonImpl>
{
public:
    explicit RenderableNodeDisabledImpl(const NodeRef& inNode)
    {
        AddInput(kTime_Zero, inNode);
        MakeImmutable();
    }

    ImmutableString GetNodeType() const override
    {
        static const auto sType = ImmutableString::CreateStatic("RenderableNodeDisabledImpl");
        return sType;
    }

private:
    // Needs the input that the constructor adds, since front() on an empty list is undefined.
    NodeFlags ComputeNodeFlags() const override { return mInputs.front().mNode->GetNodeFlags(); }
};

} // namespace

NodeRef CreateRenderableNodeDisabled(const NodeRef& inNode)
{
    return OLT::Create<RenderableNodeDisabledImpl>(inNode);
}

} // namespace Korv
