#pragma once

#include <QString>

#include <optional>

// Parts of a URL text exactly as written. QUrl lower-cases the scheme and the host, while the launcher's
// address rules compare them as written ("HTTPS" is not "https", "CDN.example" is not "cdn.example").
namespace WrittenUrl {

// The scheme before the first ":", when the text starts with one.
std::optional<QString> scheme(const QString &reference);

// The host of a text that carries an authority ("scheme://host..." or "//host..."), without user
// information and port; an IPv6 literal keeps its brackets.
std::optional<QString> host(const QString &reference);

} // namespace WrittenUrl
