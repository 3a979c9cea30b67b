#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Translates a Turkish source text into the display language.
using Translate = std::function<QString(const QString &)>;

// A two-way binding to one text member of the model.
struct TextBinding
{
    std::function<QString()> read;
    std::function<void(const QString &)> write;
};

// A caption above a large rounded single-line field. The field writes its member at every keystroke; a
// redraw copies the member back only when it differs, so the player's cursor stays where it is. The field never
// holds a line break. Disabled, the caption and the field are drawn dimmed.
class LabelledField : public QWidget
{
    Q_OBJECT

public:
    LabelledField(const QString &label, TextBinding text, bool secure, const QString &id, QWidget *parent = nullptr);

    void redraw(const Translate &t);

    // Return in the field presses button, when it is enabled: the main button of the field's form.
    void setReturnButton(QPushButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_label;
    TextBinding m_text;
    QLabel *m_caption;
    QLineEdit *m_field;
    QPointer<QPushButton> m_returnButton;
};
