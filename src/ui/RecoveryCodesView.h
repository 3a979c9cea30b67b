#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

class LauncherModel;
class QGridLayout;
class QLabel;
class QPushButton;

// The recovery codes received when two-step verification was switched on: two columns filled row by row,
// selectable, with buttons to copy them and to put them away. After a copy the copy button says so for a moment.
class RecoveryCodesView : public QWidget
{
    Q_OBJECT

public:
    explicit RecoveryCodesView(LauncherModel &model, QWidget *parent = nullptr);

    void redraw();

    // Empties the clipboard, then puts the codes on it as one text, one code a line, no line feed at the end.
    static void copyToClipboard(const QStringList &codes);

    // Where the keyboard goes when the codes appear: they are to be copied first.
    QPushButton *copyButton() const { return m_copy; }

private:
    void fillGrid(const QStringList &codes);
    void showCopyTitle();

    LauncherModel &m_model;
    QLabel *m_title;
    QLabel *m_explanation;
    QWidget *m_grid;
    QGridLayout *m_cells;
    QStringList m_shownCodes;
    QPushButton *m_copy;
    // Runs while the copy button shows its confirmation.
    QTimer m_copied;
    QPushButton *m_dismiss;
};
