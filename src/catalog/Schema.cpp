/*
 * Builds the fixed table lists of the sensor catalogue as plain data and turns their entries into
 * SQLite CREATE statements. Small builders assemble the columns and indexes that several tables
 * share, and the accessors keep each finished list in a function-local static, built on first use
 * and constant afterwards. The statements are only returned as text; the caller runs them and has
 * to create a table before its indexes. Uniqueness comes from the indexes alone, since the table
 * statement carries only type, range, length and NOT NULL rules.
 */
#include "catalog/Schema.h"

namespace catalog {

namespace {

using T = TipoCampo;

Campo testo(const char *nome, int lunghezza) { return {nome, T::Testo, lunghezza}; }
Campo doppio(const char *nome) { return {nome, T::Doppio}; }
Campo intero(const char *nome) { return {nome, T::Intero}; }
Campo byte(const char *nome) { return {nome, T::Byte}; }
Campo booleano(const char *nome) { return {nome, T::Booleano}; }

// The order of the names matters: SqlCreoTabella walks campi from front to back, so it becomes the
// column order of the created table.
void aggiungoDoppi(std::vector<Campo> &campi, std::initializer_list<const char *> nomi)
{
    for (const char *n : nomi)
        campi.push_back(doppio(n));
}

// Tipo (Byte) followed by prefix_1 .. prefix_17 (Intero): the breakpoint tables.
Tabella tabellaLimiti(const char *nome, const char *ricerca, const QString &prefisso)
{
    // Tipo is the only key of the primary index, which makes it NOT NULL and allows one row per
    // Tipo value.
    Tabella t{nome, ricerca, {byte("Tipo")}, {{"PER_TIPO", {"Tipo"}, true, true}}};
    for (int i = 1; i <= 17; ++i)
        t.campi.push_back({prefisso + QString::number(i), T::Intero});
    return t;
}

// Columns 1 to 29 of the pressure-sensor tables: name, conditioning, suitability flags,
// default mark and the characteristic values of the diagnostics.
std::vector<Campo> campiSensore()
{
    // The name, 3 conditioning values, 5 flags and 20 characteristic values make the 29 columns.
    // P1, MAP and both delivered-only tables take this list, so a change here reaches all four.
    std::vector<Campo> c{testo("NOME", 55)};
    aggiungoDoppi(c, {"OffsetC", "Amplificazione", "OffsetF"});
    for (const char *n : {"LPG_Aspirato", "LPG_Turbo", "GNV_Aspirato", "GNV_Turbo", "Predefinito"})
        c.push_back(booleano(n));
    aggiungoDoppi(c, {"N1", "N1_Min", "N1_Max", "Q1", "Q1_Min", "Q1_Max", "N2", "N2_Min", "N2_Max",
                      "Q2", "Q2_Min", "Q2_Max", "MinConvmV", "MaxConvmV", "MinFis", "MinFis_Min",
                      "MinFis_Max", "MaxFis", "MaxFis_Min", "MaxFis_Max"});
    return c;
}

Tabella tabellaP1()
{
    Tabella t{"P1", "P1", campiSensore(), {}};
    // The columns that P1 adds come after the shared 29, as columns 30 to 32, so the shared ones
    // keep the positions they have in MAP.
    t.campi.push_back(doppio("P1Saturazione"));
    t.campi.push_back(intero("Gaseus_Liquid"));
    t.campi.push_back(booleano("Differenziale"));
    // Gaseus_Liquid leads the flag indexes, so a lookup has to give it to narrow the rows before
    // the flag does. Only PER_NOME is unique; several sensors may have the same three conditioning
    // values.
    t.indici = {{"PER_NOME", {"NOME"}, true, true},
                {"PER_PARAMETRI", {"OffsetC", "Amplificazione", "OffsetF"}},
                {"LPGA", {"Gaseus_Liquid", "LPG_Aspirato"}},
                {"LPGT", {"Gaseus_Liquid", "LPG_Turbo"}},
                {"GNVA", {"Gaseus_Liquid", "GNV_Aspirato"}},
                {"GNVT", {"Gaseus_Liquid", "GNV_Turbo"}}};
    return t;
}

// The four flag indexes of MAP are not unique: several sensors share a fuel and aspiration.
std::vector<Indice> indiciSensore()
{
    return {{"PER_NOME", {"NOME"}, true, true},
            {"PER_PARAMETRI", {"OffsetC", "Amplificazione", "OffsetF"}},
            {"LPGA", {"LPG_Aspirato"}},
            {"LPGT", {"LPG_Turbo"}},
            {"GNVA", {"GNV_Aspirato"}},
            {"GNVT", {"GNV_Turbo"}}};
}

Tabella tabellaCilindri()
{
    return {"CILINDRI", "CILINDRI",
            {testo("Codice_Prodotto", 8), doppio("N_Cilindri"), testo("Descrizione", 50),
             testo("Tipo", 3), booleano("Modificabile")},
            {{"PER_CODICE", {"Codice_Prodotto"}, true, true}}};
}

Tabella tabellaIniettori(const char *nome)
{
    Tabella t{nome, nome, {testo("NOME", 50), intero("Gaseus_Liquid")}, {}};
    aggiungoDoppi(t.campi, {"AlphaInjG", "QInjG", "DTonVbat_m1", "DTonVbat_q1", "DTonVbat_m2",
                            "DTonVBat_q2", "DTonVbat_s", "DTonP1_m1", "DTonP1_q1", "DTonP1_m2",
                            "DTOnP1_q2", "DTonP1_s", "VMantInj", "SUVbat_m1", "SUVbat_q1",
                            "SpeedUpMax", "DeltaP_Ref_SU", "M_SpeedUpDeltaP", "SpeedUpFreddo",
                            "NInjSUIncreased", "DelayGasInjection", "Phi"});
    // The name is unique only within one Gaseus_Liquid value. PER_PARAMETRI is unique but not
    // primary, so AlphaInjG and QInjG may be Null, and SQLite treats Nulls as distinct: two rows
    // with a Null there do not collide.
    t.indici = {{"PER_NOME", {"Gaseus_Liquid", "NOME"}, true, true},
                {"PER_PARAMETRI", {"Gaseus_Liquid", "AlphaInjG", "QInjG"}, true, false},
                {"PER_IMPIANTO", {"Gaseus_Liquid"}}};
    return t;
}

// Ten columns shared by both GIRI tables and both tables of tabellaBobina; a change here alters
// all four.
std::vector<Campo> campiSicurezzaGiri()
{
    std::vector<Campo> c;
    for (const char *n : {"TOut_Safety", "PercWinTON", "GiriMaxAttendibilita", "PercSafetyTOn",
                          "PercWinDP", "TOnMinCutOff"})
        c.push_back(intero(n));
    aggiungoDoppi(c, {"Riservato1", "Riservato2", "Riservato3", "Riservato4"});
    return c;
}

Tabella tabellaGiri(const char *nome, const char *ricerca)
{
    // The primary index is PER_IMPULSI, not PER_NOME: the pair TipoInstallazione and ImpulsiRPM is
    // unique and never Null, while several rows may share a signal type and value.
    Tabella t{nome, ricerca,
              {byte("TipoInstallazione"), byte("ImpulsiRPM"), intero("Impulsi_Min"),
               intero("Impulsi_Max"), byte("Tipo_Segnale"), testo("Valore_Segnale", 10)},
              {{"PER_NOME", {"Tipo_Segnale", "Valore_Segnale"}},
               {"PER_INSTALLAZIONE", {"TipoInstallazione"}},
               {"PER_IMPULSI", {"TipoInstallazione", "ImpulsiRPM"}, true, true}}};
    for (const Campo &c : campiSicurezzaGiri())
        t.campi.push_back(c);
    return t;
}

Tabella tabellaBobina(const char *nome)
{
    // Varodex_Semi alone is the key, so there is one row for each of its values; ImpulsiRPM is an
    // ordinary column and may be Null.
    Tabella t{nome, nome, {intero("Varodex_Semi"), byte("ImpulsiRPM")},
              {{"PER_IMPIANTO", {"Varodex_Semi"}, true, true}}};
    for (const Campo &c : campiSicurezzaGiri())
        t.campi.push_back(c);
    return t;
}

Schema creoSchemaCatalogo()
{
    Schema s;
    // No search name and no index: nothing here limits the number of rows, and both columns accept
    // Null.
    s.push_back({"INFORMAZIONI", "", {testo("Ver_Dati", 30), {"Data_Agg", T::Data}}, {}});
    Tabella serbatoio{"SERBATOIO", "Serbatoio", {byte("Carburante")},
                      {{"PER_CARBURANTE", {"Carburante"}, true, true}}};
    aggiungoDoppi(serbatoio.campi, {"Liv_Min_Elettrico", "Liv_Min_Percentuale", "Liv_Max_Elettrico",
                                    "Liv_Max_Percentuale", "Liv_1", "Liv_2", "Liv_3", "Liv_4",
                                    "Liv_5", "Tempo"});
    s.push_back(serbatoio);
    s.push_back(tabellaLimiti("LIMITI_GIRI", "Limiti_Giri", "Giri_"));
    s.push_back(tabellaLimiti("LIMITI_MAP", "Limiti_MAP", "MAP_"));
    s.push_back(tabellaLimiti("LIMITI_TPS", "Limiti_TPS", "TPS_"));
    s.push_back(tabellaP1());
    s.push_back({"MAP", "MAP", campiSensore(), indiciSensore()});
    s.push_back(tabellaCilindri());
    s.push_back({"COMMUTATORI", "COMMUTATORI", {testo("NOME", 50), doppio("Tipo_Commutatore")},
                 {{"PER_TIPO", {"Tipo_Commutatore"}, true, true}}});
    s.push_back(tabellaIniettori("INIETTORI_LPG"));
    s.push_back(tabellaIniettori("INIETTORI_CNG"));
    s.push_back(tabellaGiri("GIRI", "Giri"));
    s.push_back(tabellaGiri("GIRI_SEMI", "Giri_Semi"));
    s.push_back(tabellaBobina("BOBINA"));
    s.push_back(tabellaBobina("GIRI_NONCOLLEGATI"));
    return s;
}

// Gives the type and constraints that follow the column name. A CHECK that evaluates to Null
// passes in SQLite, so the range checks alone let Null in; a key column gets NOT NULL added at the
// end.
QString tipoSql(const Campo &c, bool chiavePrimaria)
{
    const QString id = Identificatore(c.nome);
    QString sql;
    switch (c.tipo) {
    case T::Booleano:
        // Returns at once because NOT NULL is already in the text, whether or not the column is a
        // key.
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0 CHECK (%1 IN (0, 1))").arg(id);
    case T::Byte: sql = QStringLiteral("INTEGER CHECK (%1 BETWEEN 0 AND 255)").arg(id); break;
    case T::Intero: sql = QStringLiteral("INTEGER CHECK (%1 BETWEEN -32768 AND 32767)").arg(id); break;
    case T::Lungo:
        sql = QStringLiteral("INTEGER CHECK (%1 BETWEEN -2147483648 AND 2147483647)").arg(id);
        break;
    case T::Doppio: sql = QStringLiteral("REAL"); break;
    case T::Data: sql = QStringLiteral("TEXT"); break;
    case T::Testo:
        // The collation belongs to the column, so comparisons and plain indexes on it inherit it:
        // "abc" and "ABC" collide in a unique index. NOCASE folds ASCII letters only.
        sql = QStringLiteral("TEXT COLLATE NOCASE CHECK (length(%1) <= %2)").arg(id).arg(c.lunghezza);
        break;
    case T::Memo: sql = QStringLiteral("TEXT COLLATE NOCASE"); break;
    }
    return chiavePrimaria ? sql + QStringLiteral(" NOT NULL") : sql;
}

} // namespace

// Returns the first match as a pointer into campi, which stays valid only while the table lives
// and campi is not changed.
const Campo *Tabella::campo(const QString &nomeCampo) const
{
    for (const Campo &c : campi)
        if (c.nome.compare(nomeCampo, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const Indice *Tabella::indice(const QString &nomeIndice) const
{
    for (const Indice &i : indici)
        if (i.nome.compare(nomeIndice, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

const Schema &SchemaCatalogo()
{
    static const Schema schema = creoSchemaCatalogo();
    return schema;
}

// Holds its own copy of the entry, so its address differs from the one TabellaCatalogo returns for
// CILINDRI; compare names, not pointers.
const Schema &SchemaCilindri()
{
    static const Schema schema{tabellaCilindri()};
    return schema;
}

const Schema &TabelleSoloFornite()
{
    // Same shape as MAP: a sensor per row, suitability flags, conditioning and
    // characteristic values.
    static const Schema schema{{"TEMPERATURA_GAS", "TEMPERATURA_GAS", campiSensore(), indiciSensore()},
                               {"TEMPERATURA_ACQUA", "TEMPERATURA_ACQUA", campiSensore(), indiciSensore()}};
    return schema;
}

// Ignoring case lets one search serve both spellings of a table: "Serbatoio" finds SERBATOIO. The
// pointer leads into a static list, so callers may keep it but do not own it.
const Tabella *TabellaCatalogo(const QString &nome)
{
    for (const Schema *s : {&SchemaCatalogo(), &TabelleSoloFornite()})
        for (const Tabella &t : *s)
            if (t.nome.compare(nome, Qt::CaseInsensitive) == 0)
                return &t;
    return nullptr;
}

// The table name keeps shared index names apart: PER_NOME of P1 and of MAP become P1__PER_NOME and
// MAP__PER_NOME.
QString NomeIndiceSalvato(const QString &tabella, const QString &indice)
{
    return tabella + QStringLiteral("__") + indice;
}

QString Identificatore(const QString &nome)
{
    // Back quotes: a name in double quotes that is not a column would silently be read as a
    // text literal.
    QString q = nome;
    // A back quote inside the name is doubled so that it does not end the identifier early.
    q.replace(u'`', QStringLiteral("``"));
    return u'`' + q + u'`';
}

// SQLite uses an index on an expression only when the query contains the same expression, so
// lookups should take the text from here. It maps "Abc  " to "ABC".
QString EspressioneChiave(const QString &campo)
{
    return QStringLiteral("upper(rtrim(%1))").arg(Identificatore(campo));
}

QString SqlCreoTabella(const Tabella &tabella)
{
    // Collects the columns of the primary indexes, which alone become NOT NULL. For INIETTORI_LPG
    // these are Gaseus_Liquid and NOME; AlphaInjG stays nullable although it is in a unique index.
    QStringList chiavi;
    for (const Indice &i : tabella.indici)
        if (i.primario)
            chiavi += i.campi;
    QStringList colonne;
    for (const Campo &c : tabella.campi)
        colonne << Identificatore(c.nome) + u' ' + tipoSql(c, chiavi.contains(c.nome, Qt::CaseInsensitive));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(Identificatore(tabella.nome), colonne.join(QStringLiteral(", ")));
}

QString SqlCreoIndice(const Tabella &tabella, const Indice &indice)
{
    QStringList campi;
    // Key order follows indice.campi. Without chiaviTesto the bare column is indexed, so its own
    // collation applies and trailing spaces count.
    for (const QString &c : indice.campi)
        campi << (indice.chiaviTesto ? EspressioneChiave(c) : Identificatore(c));
    // All four texts go into one arg call, which fills the places in a single pass, so a percent
    // sign in a name is not taken for a placeholder.
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(indice.unico ? QStringLiteral("UNIQUE ") : QString(),
             Identificatore(NomeIndiceSalvato(tabella.nome, indice.nome)),
             Identificatore(tabella.nome), campi.join(QStringLiteral(", ")));
}

} // namespace catalog
