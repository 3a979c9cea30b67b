#pragma once

#include <QList>

class QWidget;

// The keyboard's way through the window. Widgets are built as the model asks for them, so the order in which
// they were created says nothing about where they are shown; the chain is laid along the layouts instead.
namespace FocusChain {

// The widgets under root that Tab stops at, in the order the layouts show them: top to bottom, left to right.
QList<QWidget *> visualOrder(QWidget *root);

// Links the widgets into the Tab chain in the given order.
void apply(const QList<QWidget *> &order);

// Where the keyboard goes when new content appears: its first enabled text field, or null. Not a button: a space
// typed into a button presses it.
QWidget *firstField(QWidget *content);

} // namespace FocusChain
