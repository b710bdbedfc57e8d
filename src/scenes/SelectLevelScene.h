#pragma once

// Builds the objects of the selectlevel scene.
void BuildSelectLevelScene();
