#include "savegame/offerdistances.h"

#include <QHash>

namespace kvn {
namespace {

bool Stopped(TStopFlag Stop)
{
    return Stop && Stop->load(std::memory_order_relaxed);
}

// The city of "company : company.volatile.<company>.<city> {", or an empty string.
QString CityOfCompanyHeader(QStringView Trimmed)
{
    const qsizetype brace = Trimmed.indexOf(u'{');
    if (brace < 0)
        return {};
    const QStringView name = TrimmedView(Trimmed.first(brace));
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.sliced(dot + 1).toString();
}

// The unit name of "job_offer_data : <name> {", or an empty view.
QStringView OfferDataName(QStringView Trimmed)
{
    const qsizetype colon = Trimmed.indexOf(u':');
    const qsizetype brace = Trimmed.indexOf(u'{');
    if (colon < 0 || brace < colon)
        return {};
    return TrimmedView(Trimmed.sliced(colon + 1, brace - colon - 1));
}

} // namespace

std::vector<TLocatorOffer> ReadOfferDistances(const QStringList &Lines, TStopFlag Stop)
{
    // Which company city lists which offer unit.
    QHash<QString, QString> departureOf;
    QString company;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        if ((i & 0xFFF) == 0 && Stopped(Stop))
            return {};
        const QStringView line = TrimmedView(Lines.at(i));
        if (line.startsWith(u"company : company.volatile.")) {
            company = CityOfCompanyHeader(line);
        } else if (line.startsWith(u'}')) {
            company.clear();
        } else if (!company.isEmpty() && line.startsWith(u"job_offer[")) {
            const QString id = SiiLineValue(line);
            if (!id.isEmpty() && id != QLatin1String("null"))
                departureOf.insert(id, company);
        }
    }

    std::vector<TLocatorOffer> offers;
    TLocatorOffer offer;
    bool inOffer = false;
    bool haveKm = false;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        if ((i & 0xFFF) == 0 && Stopped(Stop))
            return offers;
        const QStringView line = TrimmedView(Lines.at(i));
        if (line.startsWith(u"job_offer_data :")) {
            offer = TLocatorOffer{};
            offer.Departure = departureOf.value(OfferDataName(line).toString());
            inOffer = !offer.Departure.isEmpty();
            haveKm = false;
            continue;
        }
        if (!inOffer)
            continue;
        if (line.startsWith(u'}')) {
            if (haveKm && !offer.Target.isEmpty())
                offers.push_back(offer);
            inOffer = false;
        } else if (line.startsWith(u"target:")) {
            const QString target = Unquote(SiiLineValue(line));
            const qsizetype dot = target.indexOf(u'.');
            offer.Target = dot < 0 ? QString() : target.sliced(dot + 1).trimmed();
        } else if (line.startsWith(u"shortest_distance_km:")) {
            bool ok = false;
            offer.KM = SiiLineValue(line).toInt(&ok);
            haveKm = ok;
        } else if (line.startsWith(u"ferry_time:")) {
            offer.FerryTime = ToIntDefault(SiiLineValue(line), 0);
        }
    }
    return offers;
}

} // namespace kvn
