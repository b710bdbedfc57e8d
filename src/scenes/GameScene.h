#pragma once

// Builds the objects of the game scene.
void BuildGameScene();
