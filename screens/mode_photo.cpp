// The mode list photo: the screen saved as schirm.bmp, then a notice window.
#include "decor/text_styles.h"
#include "decor/window.h"
#include "kit/bmp_export.h"
#include "screens/screens.h"

void PhotoModeList() {
    BmpFileName name;
    name.Put("schirm.bmp");
    SaveScreenBmp(name);
    DrawWindow(100, 100, 400, 260, 9, "Systemmeldung:");
    PrintEmbossed(120, 150, "Ein Foto dieser Modi-Liste", 1);
    PrintEmbossed(120, 170, "wurde als Datei gespeichert.", 1);
    PrintEmbossed(120, 190, "Dateiname: Schirm.bmp", 1);
}
