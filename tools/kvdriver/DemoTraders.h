#pragma once
// The traders of the demo world: each town's own merchant (a limited computer trader), one
// human player and one computer competitor, with a few trading offices.
void SetUpDemoTraders();
