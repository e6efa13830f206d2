// The two About pages: how the program came about, and what it is for.
#include "decor/grid_background.h"
#include "decor/text_styles.h"
#include "screens/screens.h"

namespace {

// Draws two fixed pages of German text over the grid background. Each page is a constant table
// whose lines carry their own y, and both public functions pass their table and a title to one
// shared template that does the drawing. Nothing is measured or wrapped, so the layout rests on
// the tables alone.
struct Line {
    int16_t y;
    Bytes text;
};

// Lines of a paragraph mostly lie 16 pixels apart and a new paragraph starts about 24 further
// down, as in 134, 150, 174. A line put in between means moving each y below it by hand. Umlauts
// are spelled out as ae, oe and ue.
constexpr Line PAGE1[] = {
    {62, "Dieses Programm ist als Recycling-Produkt entstanden"},
    {86, "Urspruenglich hatte ich mit den hier verwendeten  "},
    {102, "SUB-Routinen ein Programm zum Verwalten von Dart-Sport "},
    {118, "erstellen wollen. Nachdem diese hier zu sehenden SUBs  "},
    {134, "bereits fertig waren, bekam ich die Moeglichkeit, "},
    {150, "das ganze auch mal unter Win-XP zu testen. "},
    {174, "Die Basis dieses Programms, C++ und unser eigenes Grafik-Kit,"},
    {190, "erstellt jedoch Programme, welche unter XP fehlerhaft sind. "},
    {206, "Zumeist ist der Fehler eine NICHT funktionierende Tastatur."},
    {230, "Inzwischen versuche ich das mit einem anderen Entwicklungswerkzeug."},
    {246, "Dessen DOS-Version ist aber noch nicht weit genug entwickelt :-("},
    {262, "Mit vielen der hier gefundenen MODI Ihrer Grafikkarte kann "},
    {278, "dessen DOS-Version (Stand November 2005) noch nicht umgehen."},
    {304, "Bitte jetzt aber nichts durcheinanderwuerfeln!"},
    {320, "Ich meine hier:"},
    {336, "wenn ein damit erstelltes Programm unter reinem DOS laeuft,"},
    {352, "also, WENN DAS PROG NICHT AUS WINDOWS HERAUS"},
    {368, "bzw. aus einem grafischen LINUX gestartet wird. "},
    {386, "Unter Windows / Linux mit Grafik laeuft das alles "},
    {402, "bereits spitzenmaessig!"},
};

constexpr Line PAGE2[] = {
    {62, "Der Sinn dieses Programmes ist ganz einfach:"},
    {86, "Mit diesem Programm koennen Sie feststellen,"},
    {102, "welche Aufloesungen Ihre Grafikkarte bereitstellt,"},
    {118, "wenn KEIN WINDOWS/LINUX im Hintergrund nachhilft."},
    {142, "Mehr (wirklichen) Sinn hat das Ganze nicht!"},
    {166, "Mein Hintergrundgedanke dazu heisst:"},
    {182, "Das andere Entwicklungswerkzeug findet auf meinem Test-PC nur"},
    {198, "wenige, nicht verwendbare Aufloesungen in der "},
    {214, "Grafikkarte."},
    {238, "Mit diesem Programm konnte ich dann aber fest-"},
    {254, "stellen, das die Grafikkarte tatsaechlich noch"},
    {270, "weitaus mehr Aufloesungen zur Verfuegung stellen"},
    {286, "kann, ==> an der Hardware liegts also nicht."},
};

// N is deduced from the array, 20 for the first page and 13 for the second, so a line added to a
// table is drawn with no count to adjust.
template <unsigned N>
void DrawPage(Bytes title, const Line (&lines)[N]) {
    // The background goes first because the title bar and the text are drawn on top of it.
    DrawBackground();
    DrawTitleBar(70, 20, title, 25, 9);
    for (const Line& line : lines) PrintEmbossed(70, line.y, line.text, 25);
}

}  // namespace

void ShowAboutPage1() { DrawPage("ABOUT", PAGE1); }
void ShowAboutPage2() { DrawPage("DER SINN DIESES PROGRAMMES", PAGE2); }
