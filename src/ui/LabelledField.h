#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

// Translates a Turkish source text into the display language.
using Translate = std::function<QString(const QString &)>;

// A two-way binding to one text member of the model.
struct TextBinding
{
    std::function<QString()> read;
    std::function<void(const QString &)> write;
};

// A caption above a large rounded single-line field. The field writes its member at every keystroke; a
// redraw copies the member back only when it differs, so the player's cursor stays where it is.
class LabelledField : public QWidget
{
    Q_OBJECT

public:
    LabelledField(const QString &label, TextBinding text, bool secure, const QString &id, QWidget *parent = nullptr);

    void redraw(const Translate &t);

private:
    QString m_label;
    TextBinding m_text;
    QLabel *m_caption;
    QLineEdit *m_field;
};
