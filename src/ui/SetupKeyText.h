#pragma once

#include "ui/SelectableText.h"

// The enrollment's setup key, shown in groups of four characters so that it can be read aloud and typed; what is
// copied from it is the key itself, without the spaces between the groups.
class SetupKeyText : public SelectableText
{
    Q_OBJECT

public:
    explicit SetupKeyText(QWidget *parent = nullptr);

    void setKey(const QString &key);
    const QString &key() const { return m_key; }

    // The key with a space after every fourth character.
    static QString grouped(const QString &key);

protected:
    QMimeData *createMimeDataFromSelection() const override;

private:
    QString m_key;
};
