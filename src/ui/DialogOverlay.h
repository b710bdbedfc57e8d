#pragma once

#include "engine/Behaviour.h"
#include "engine/LifeToken.h"

class DialogController;
class Image;

// The dimming layer behind dialogs: visible from the first dialog's opening until the last
// dialog has closed, and switched off by every scene load.
class DialogOverlay : public Behaviour {
public:
    Image* overlay = nullptr;

    void OnCreate() override;
    void OnActivate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void OnDialogOpened();
    void OnDialogClosed();
    void OnSceneLoaded();

private:
    ObjRef<DialogController> controller;
    int openedListener = 0;
    int closedListener = 0;
    int sceneLoadedListener = 0;
};
