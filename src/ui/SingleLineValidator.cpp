#include "ui/SingleLineValidator.h"

namespace {

bool isLineBreak(QChar character)
{
    switch (character.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

} // namespace

qsizetype SingleLineValidator::firstLineBreak(const QString &text)
{
    const auto found = std::find_if(text.cbegin(), text.cend(), isLineBreak);
    return found == text.cend() ? -1 : found - text.cbegin();
}

QValidator::State SingleLineValidator::validate(QString &input, int &position) const
{
    const qsizetype lineBreak = firstLineBreak(input);
    if (lineBreak < 0)
        return Acceptable;
    // The field held no line break before, so this one came with the text just inserted, which ends at the
    // cursor: the rest of that text goes, and what stood after the cursor stays.
    if (lineBreak < position) {
        input.remove(lineBreak, position - lineBreak);
        position = int(lineBreak);
    }
    // Anything left (text set with the cursor before its break) keeps its first line.
    if (const qsizetype rest = firstLineBreak(input); rest >= 0)
        input.truncate(rest);
    position = std::min(position, int(input.size()));
    return Acceptable;
}
