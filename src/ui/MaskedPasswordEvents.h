#pragma once

// Qt's line edit puts the characters typed into a password field, in the clear, into the text events it sends to
// assistive technology (Qt 6.4: QWidgetLineControl builds QAccessibleTextInsertEvent from the typed string), and
// AT-SPI hands them to every client on the accessibility bus; a screen reader may speak them aloud. Querying the
// field already gives its masked text. This routes every accessibility update through a filter that masks the text
// events of fields that hide what they hold, the way the field itself shows them, and passes everything else on
// unchanged.
namespace MaskedPasswordEvents {

// Once per process, after the application is made.
void install();

} // namespace MaskedPasswordEvents
