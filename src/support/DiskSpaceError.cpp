/*
 * Puts both sizes into the text, needed first, and keeps the raw byte counts for the accessors.
 */
#include "support/DiskSpaceError.h"

#include "support/DataSize.h"
#include "support/SupportTexts.h"

DiskSpaceError::DiskSpaceError(qint64 needed, qint64 available, const QLocale &locale)
    : LauncherError(SupportTexts::notEnoughDiskSpace,
                    {DataSize::text(needed, locale), DataSize::text(available, locale)}),
      m_needed(needed), m_available(available)
{
}
