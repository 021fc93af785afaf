// An interface text: a string drawn in its colour and size inside its rectangle.
#pragma once

#include <string>
#include <utility>

#include "platform/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
public:
    enum class Alignment { Left, Center, Right };

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    /// Height of a line in interface units.
    int FontSize() const { return _fontSize; }
    void SetFontSize(int size) { _fontSize = size; }
    Alignment Align() const { return _alignment; }
    void SetAlignment(Alignment alignment) { _alignment = alignment; }

private:
    std::string _text;
    int _fontSize = 36;
    Alignment _alignment = Alignment::Center;
};

}  // namespace engine
