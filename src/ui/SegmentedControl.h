#pragma once

#include <QStringList>
#include <QWidget>

// A row of equally wide segments of which exactly one is selected; used by the language selector and the
// two pickers of the card. Each segment has a label and an optional tag (the value it stands for).
// The view sets the selection from the model at each redraw; only the player's choice is signalled.
class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedControl(const QStringList &tags, QWidget *parent = nullptr);

    int count() const { return int(m_tags.size()); }
    QString label(int index) const;
    QString tag(int index) const;
    int indexOfTag(const QString &tag) const { return int(m_tags.indexOf(tag)); }

    // Labels are replaced at each redraw (translation); the segment count stays that of the tags.
    void setLabels(const QStringList &labels);

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    QRect segmentRect(int index) const;

    // Chooses a segment as the player does (a click, an arrow key, or assistive technology's press): a segment
    // other than the selected one is selected and signalled.
    void choose(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The player chose a segment other than the selected one.
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    int segmentAt(const QPoint &position) const;
    // Tells assistive technology that the selection moved from previous to the selected segment.
    void announceSelection(int previous);
    void announceFocus();

    QStringList m_tags;
    QStringList m_labels;
    int m_selected = 0;
    int m_hovered = -1;
};
