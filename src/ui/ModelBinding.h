#pragma once

#include "model/LauncherModel.h"
#include "ui/LabelledField.h"

// A field's two-way binding to one text member of the model, named by its getter and setter.
inline TextBinding bind(LauncherModel &model, const QString &(LauncherModel::*read)() const,
                        void (LauncherModel::*write)(const QString &))
{
    return {[&model, read] { return (model.*read)(); }, [&model, write](const QString &text) { (model.*write)(text); }};
}
