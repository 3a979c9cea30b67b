#pragma once

#include <QValidator>

// Keeps a single-line field free of line breaks. What comes in, typed, pasted, dropped or set, keeps its first
// line: a password copied with its line feed is the password, not the password and a line feed.
class SingleLineValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override;

    // The first line break of text, or -1.
    static qsizetype firstLineBreak(const QString &text);
};
