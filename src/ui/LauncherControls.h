#pragma once

#include "ui/LabelledField.h"
#include "ui/LauncherTypography.h"

#include <QColor>
#include <QString>

#include <functional>

class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;

// The building blocks that the panels share.
namespace LauncherControls {

enum class Tone { primary, secondary };

// A text in a named style and the primary or the dimmed secondary label colour.
QLabel *label(TextStyle style, Tone tone, QWidget *parent);
QLabel *label(const QFont &font, const QColor &colour, QWidget *parent);
// The colour of a label's or any other widget's text.
void setColour(QWidget *widget, const QColor &colour);

// Sets a label's text only when it changed, so a redraw does not relayout what stayed the same.
void setText(QLabel *label, const QString &text);
// Sets a widget's accessible name only when it changed: Qt tells assistive technology of every setting, and a
// redraw, which runs at each keystroke, would have a screen reader hear the same name again.
void setAccessibleName(QWidget *widget, const QString &name);

// The gold primary button, as wide as its place. Its title, identifier and disabled flag follow the model:
// the view sets them at each redraw with setButtonState().
QPushButton *primary(const QColor &gold, std::function<void()> action, QWidget *parent);
// Sets what changed of a button's title, identifier and disabled flag.
void setButtonState(QPushButton *button, const QString &title, const QString &id, bool disabled);

// A standard button: flat and rounded, as on a dark desktop theme, sized by its text.
QPushButton *button(const QString &id, std::function<void()> action, QWidget *parent);

// A frameless vertical scroll area that shows the card through it; scroll bars appear when needed.
QScrollArea *scrollArea(QWidget *parent);
// Puts content into such an area; QScrollArea would otherwise paint the content's background over the card.
void setScrolledContent(QScrollArea *area, QWidget *content);
// Shows one of the pages its owner keeps in such an area; the page shown before is set aside.
void showScrolledPage(QScrollArea *area, QWidget *page);

// Return or the keypad's Enter without a modifier: the key of a form's main button.
bool isReturnKey(const QKeyEvent &event);

// Takes a widget out of the window at once and deletes it later: the change that drops it may come from one of
// its own signals, and nothing may find it afterwards.
void discard(QWidget *widget);
// Takes a widget its owner keeps out of the window until it is shown again: hidden and without a parent, so that
// neither a search of the window nor the keyboard finds it.
void setAside(QWidget *widget);

// The labelled input field.
LabelledField *input(const QString &label, TextBinding text, bool secure, const QString &id, QWidget *parent);

} // namespace LauncherControls
