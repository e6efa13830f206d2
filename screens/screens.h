// The information screens the menu keys select; each draws and returns at once.
#pragma once
void ShowModeList();
void PhotoModeList();
void ShowPalette();
void ShowFonts();
void ShowAboutPage1();
void ShowAboutPage2();
