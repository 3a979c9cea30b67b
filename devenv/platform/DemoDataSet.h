#pragma once

#include <QString>

// The small game data set a fresh development platform publishes: per display language "tiledata.mul",
// a file above 3 MiB, an empty file, an optional ".mp3" and language files; most files are identical
// across languages so that the launcher's copy-from-another-language path is exercised.
class DemoDataSet
{
public:
    // Creates the set in `directory` (one folder per language) unless the directory already exists.
    // Returns true when it created it.
    static bool createIfMissing(const QString &directory);
};
