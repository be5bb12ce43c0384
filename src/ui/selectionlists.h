// The window's selection lists filled in the order the player reads them: sorted names, each
// carrying the game's token, and the sinks through which a profile load fills the country and
// cargo lists.
#pragma once

#include "catalogue/countries.h"
#include "catalogue/placenames.h"
#include "savegame/savegamecargos.h"

#include <QComboBox>
#include <QList>
#include <QStringList>

namespace kvn {

class TFormMain;

void FillSorted(QComboBox *Box, QStringList Items);
// Appends the entries in the order of their names, each carrying its token in Role: the lists
// show names ("A Coruña") while everything that reads, matches or writes takes the token.
void AppendShownEntries(QComboBox *Box, QList<TShownEntry> Entries, int Role, const QLocale &Locale = QLocale());
void FillCitiesSorted(QComboBox *Box, const QStringList &Tokens, const TPlaceNames &Names);
// The companies of Tokens by their names, sorted by them; each entry carries its token.
void FillCompaniesSorted(QComboBox *Box, const QStringList &Tokens, const TPlaceNames &Names);

// The two country lists, filled by the profile load.
class TCountryListSink : public ICountryListSink {
public:
    TCountryListSink(TFormMain &Form, const TPlaceNames &Names) : FForm(Form), FNames(Names) {}
    void ClearCountryLists() override;
    // "All countries" stays first; the countries follow in the order of their names.
    void FillCountryLists(const QStringList &Entries) override;

private:
    TFormMain &FForm;
    const TPlaceNames &FNames;
};

// The cargo list: every entry carries its cargo for the painting code. With Names the entries
// show the cargos' names, in the alphabetical order of the names' language.
class TCargoListSink : public ICargoListSink {
public:
    explicit TCargoListSink(QComboBox *Box, const TPlaceNames *Names = nullptr) : FBox(Box), FNames(Names) {}
    void ClearCargoList() override { FBox->clear(); }
    void AppendCargo(const PCargoInfo &Cargo) override;

private:
    QComboBox *FBox;
    const TPlaceNames *FNames;
};

} // namespace kvn
