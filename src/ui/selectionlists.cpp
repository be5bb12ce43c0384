#include "ui/selectionlists.h"

#include "ui/formmain.h"
#include "ui/itemroles.h"

#include <algorithm>

namespace kvn {

namespace {

// Alphabetical without regard to case; equal names keep their order (the same city may lie in
// two countries and stays twice).
void SortIgnoringCase(QStringList &Items)
{
    std::stable_sort(Items.begin(), Items.end(), [](const QString &A, const QString &B) {
        return QString::compare(A, B, Qt::CaseInsensitive) < 0;
    });
}

} // namespace

void FillSorted(QComboBox *Box, QStringList Items)
{
    SortIgnoringCase(Items);
    Box->addItems(Items);
    if (Box->count() > 0)
        Box->setCurrentIndex(0);
}

void AppendShownEntries(QComboBox *Box, QList<TShownEntry> Entries, int Role, const QLocale &Locale)
{
    SortByShownName(Entries, Locale);
    for (const TShownEntry &entry : Entries) {
        Box->addItem(entry.Name);
        Box->setItemData(Box->count() - 1, entry.Token, Role);
    }
}

void FillCitiesSorted(QComboBox *Box, const QStringList &Tokens, const TPlaceNames &Names)
{
    QList<TShownEntry> entries;
    for (const QString &token : Tokens)
        entries.append({token, Names.CityName(token)});
    AppendShownEntries(Box, entries, kCityTokenRole, Names.Locale());
    if (Box->count() > 0)
        Box->setCurrentIndex(0);
}

void FillCompaniesSorted(QComboBox *Box, const QStringList &Tokens, const TPlaceNames &Names)
{
    QList<TShownEntry> entries;
    for (const QString &token : Tokens)
        entries.append({token, Names.CompanyName(token)});
    AppendShownEntries(Box, entries, kCompanyTokenRole, Names.Locale());
    if (Box->count() > 0)
        Box->setCurrentIndex(0);
}

void TCountryListSink::ClearCountryLists()
{
    FForm.ComboBox5->clear();
    FForm.ComboBox2->clear();
}

void TCountryListSink::FillCountryLists(const QStringList &Entries)
{
    QList<TShownEntry> countries;
    for (qsizetype i = 1; i < Entries.size(); ++i)
        countries.append({Entries[i], FNames.CountryName(Entries[i])});
    for (QComboBox *box : {FForm.ComboBox5, FForm.ComboBox2}) {
        if (!Entries.isEmpty()) {
            box->addItem(Entries.first());
            box->setItemData(box->count() - 1, Entries.first(), kCountryTokenRole);
        }
        AppendShownEntries(box, countries, kCountryTokenRole, FNames.Locale());
        if (box->count() > 0)
            box->setCurrentIndex(0);
    }
}

void TCargoListSink::AppendCargo(const PCargoInfo &Cargo)
{
    if (!FNames) {
        FBox->addItem(Cargo->CargoName());
        SetItemShared(FBox, FBox->count() - 1, kCargoInfoRole, Cargo);
        return;
    }
    // The cargos come in token order; each goes in after the last entry whose name is not after its.
    const QString name = FNames->CargoName(Cargo->CargoName());
    int at = FBox->count();
    while (at > 0 && FNames->CompareNames(FBox->itemText(at - 1), name) > 0)
        --at;
    FBox->insertItem(at, name);
    SetItemShared(FBox, at, kCargoInfoRole, Cargo);
}

} // namespace kvn
