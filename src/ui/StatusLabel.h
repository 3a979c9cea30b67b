#pragma once

#include <QLabel>

// The status line's text. The row has a fixed height, so a text longer than the row holds is cut with an ellipsis
// where the lines run out; the full text stays at hand as the tooltip, the accessible name and what a copy takes.
class StatusLabel : public QLabel
{
    Q_OBJECT

public:
    // rowHeight: the height the row gives the text.
    StatusLabel(int rowHeight, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_text; }
    bool isElided() const { return text() != m_text; }

    // One line, cut in the middle (a download's progress, whose count and file name matter most), or as many
    // lines as the row holds, cut at the end.
    void setSingleLine(bool singleLine);

    // The text as shown in lines of the given width: text itself when it fits, else the lines that fit with the
    // last one ending in "…". In a single line a progress text ("… 3/40 · path") loses the middle of its path.
    static QString elided(const QString &text, const QFont &font, int width, int lines, bool singleLine);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateShownText();
    void copy();

    const int m_rowHeight;
    QString m_text;
    bool m_singleLine = false;
};
