#pragma once

#include <QTextEdit>

// Read-only text that the player can select and copy, wrapping anywhere so that a long unbroken text (a setup
// key) takes as many lines as it needs and is never cut. Its height follows its text.
class SelectableText : public QTextEdit
{
    Q_OBJECT

public:
    explicit SelectableText(QWidget *parent = nullptr);

    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int textHeight() const;
};
