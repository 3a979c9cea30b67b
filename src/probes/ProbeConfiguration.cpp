/*
 * Turns the probe's JSON input into a configuration in two stages: everything is checked first,
 * then the fields are copied.
 */
#include "probes/ProbeConfiguration.h"

#include "probes/ProbeError.h"
#include "probes/ProbeMessages.h"
#include "support/StrictJson.h"

#include <QJsonObject>

#include <algorithm>

ProbeConfiguration ProbeConfiguration::parse(const QByteArray &input, const std::optional<QString> &marker)
{
    const QJsonDocument document = StrictJson::read(input);
    const QJsonObject object = document.object();
    // True for an empty object too, and a document that is an array yields one, hence the separate
    // isObject() check below.
    const bool allTexts = std::all_of(object.begin(), object.end(), [](const auto &value) { return value.isString(); });
    if (!document.isObject() || !allTexts || !marker)
        throw ProbeError(ProbeMessages::missingConfiguration);

    const auto text = [&object](const char *key) { return object.value(QLatin1String(key)).toString(); };
    ProbeConfiguration configuration;
    // Only an absent key gives "tr"; a locale given as "" stays empty.
    configuration.locale = object.contains(QLatin1String("locale")) ? text("locale") : QStringLiteral("tr");
    if (object.contains(QLatin1String("origin")))
        configuration.origin = text("origin");
    // An absent key becomes an empty text, not a failure.
    configuration.identity = text("identity");
    configuration.password = text("password");
    configuration.code = text("code");
    configuration.marker = *marker;
    return configuration;
}
