/*
 * Centres a container's active children in one row: a first pass collects them, a second sums
 * their widths, and a third places them from the left end.
 */
#include "ui/RowLayout.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

void RowLayout::Arrange() {
    std::vector<engine::RectTransform*>& row = _row;
    row.clear();
    for (engine::Transform* child : GetTransform().Children()) {
        engine::GameObject& object = child->GetGameObject();
        if (!object.ActiveSelf() || object.IsMarkedForDestroy())
            continue;
        if (auto* rect = object.GetComponent<engine::RectTransform>())
            row.push_back(rect);
    }
    // The size minus one below would wrap around for an empty row.
    if (row.empty())
        return;
    float width = _spacing * static_cast<float>(row.size() - 1);
    for (const engine::RectTransform* rect : row)
        width += rect->SizeDelta().x;
    float left = -0.5f * width;
    for (engine::RectTransform* rect : row) {
        const float childWidth = rect->SizeDelta().x;
        rect->SetAnchorMin({0.5f, 0.5f});
        rect->SetAnchorMax({0.5f, 0.5f});
        // The pivot share turns a left edge into an anchored position: two children 100 wide,
        // pivot 0.5, spacing 20, start at -110 and land at -60 and 60.
        rect->SetAnchoredPosition({left + rect->Pivot().x * childWidth, 0.0f});
        left += childWidth + _spacing;
    }
}
