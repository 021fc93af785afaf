/*
 * Moves the given string into the authored text component.
 */
#include "ui/DisplayUI.h"

#include <utility>

void DisplayUI::SetDisplay(std::string display) {
    _displayText->SetText(std::move(display));
}
