// The Vurarazevi parameter table as the CSV tool prints it: rows written out by hand from the
// table, the table's invariants (image bytes, NRPN numbers, section counts) and the conversions
// its examples give.
#include "support/DeridTable.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

using tonvane_test::Derid_Table;

namespace
{
// index,path,name,section,offset,type,min,max,default,cc,nrpn_msb,nrpn_lsb,data_msb,data_bits,
// midi_min,midi_max,raw_min,raw_max,kind,display,display_min,display_max,centre,flags,label,values,value_map
const char* const firmware2_table_rows[] = {
    // Performance rows.
    "0,perf/custom/1,/custom/1,-1,-1,1,0,127,0,-1,-1,-1,-1,7,-1,-1,-1,-1,1,0,-1,-1,-1,RX,1,,",
    "23,perf/xy4/y,/xy4/y,-1,-1,1,0,127,0,-1,-1,-1,-1,7,-1,-1,-1,-1,1,0,-1,-1,-1,RX,Y,,",
    "24,/morph,/morph/,-1,-1,1,0,127,0,-1,-1,-1,-1,7,-1,-1,-1,-1,1,0,-1,-1,-1,RX,,,",
    // Patch.
    "25,/patch/id,/patch/id,-1,2,3,0,127,0,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,DRX,Id,,",
    "26,/patch/category,/patch/category,-1,4,1,0,127,0,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,RX,Category,,",
    "27,/patch/name,/patch/name,-1,5,6,0,127,0,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,DRX,Name,,",
    "28,/patch/colour,/patch/colour,-1,22,3,0,127,1,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,DRX,Colour,,",
    "29,/patch/tempo,/patch/tempo,-1,24,3,300,2400,1200,-1,-1,-1,-1,14,300,2400,-1,-1,1,0,-1,-1,-1,,Tempo,,",
    // Voice.
    "30,/voice/poly,/voice/poly,27,26,3,0,6,0,-1,63,19,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Poly,<poly_types>,",
    "32,/voice/key_lock,/voice/keylock,27,56,3,0,11,0,-1,63,82,0,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Key "
    "Lock,<keys>,"
    "1-12/1-12",
    "33,/voice/scale,/voice/scale,27,58,3,0,38,1,-1,-1,-1,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Scale,<scales>,",
    "34,/voice/snap,/voice/snap,27,-1,3,0,1,0,-1,63,53,-1,14,-1,-1,-1,-1,5,0,-1,-1,-1,G,Snap,,",
    "35,/voice/glide,/voice/"
    "glide,27,48,3,0,2,0,-1,63,18,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Glide,Off|Glide|Gliss,",
    "44,/voice/vib_amount,/voice/vibamount,27,42,3,0,120,2,-1,63,67,-1,14,0,120,-1,-1,1,2,-1,-1,-1,,Vib "
    "Amount,,",
    "47,/voice/glide_curve,/voice/glidecurve,27,52,3,-64,64,0,-1,63,20,-1,14,0,128,-1,-1,1,0,-1,-1,64,HZ,"
    "Glide Curve,,",
    "49,/voice/vib_rate_sync,/voice/vibratesync,27,-1,3,0,15,0,-1,63,63,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,GLHI,"
    "Vib Rate Sync,<vib_rate_sync>,",
    "50,/voice/scale_note_1,/voice/scalenote1,27,-1,3,0,127,0,-1,63,82,1,14,-1,-1,-1,-1,1,0,-1,-1,-1,GHRX,"
    "Scale Note 1,,",
    "60,/voice/scale_note_11,/voice/scalenote11,27,-1,3,0,127,0,-1,63,82,11,14,-1,-1,-1,-1,1,0,-1,-1,-1,GHRX,"
    "Scale Note 11,,",
    "61,/voice/scale_custom_1,/voice/scalecustom1,27,60,3,0,127,0,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,XM,"
    "Scale Custom 1,,",
    "68,/voice/scale_custom_8,/voice/scalecustom8,27,74,3,0,127,0,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,XM,"
    "Scale Custom 8,,",
    "69,/voice/unknown,/voice/unknown,27,-1,3,0,127,0,-1,63,69,0,14,-1,-1,-1,-1,1,0,-1,-1,-1,GRX,Unknown,,",
    // Arpeggiator.
    "70,/arp/on,/arp/on,26,828,3,0,1,0,-1,57,3,0,14,-1,-1,-1,-1,5,0,-1,-1,-1,,On,,",
    "72,/arp/tap_trig,/arp/taptrig,26,820,3,0,1,0,-1,57,3,8,14,-1,-1,-1,-1,5,0,-1,-1,-1,,Tap Trig,,",
    "76,/arp/octave,/arp/"
    "octave,26,814,3,0,5,0,-1,57,3,5,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Octave,1|2|3|4|5|6,1-6/1-6",
    "78,/arp/tempo,/arp/tempo,26,804,3,300,2400,1200,-1,63,56,-1,14,300,2400,-1,-1,1,2,-1,-1,-1,,Tempo,,",
    "79,/arp/swing,/arp/swing,26,808,3,50,75,50,-1,57,3,2,14,50,75,-1,-1,1,0,-1,-1,-1,%,Swing,,",
    "84,/arp/chance,/arp/chance,26,826,3,0,100,0,-1,57,3,11,14,0,100,-1,-1,1,0,-1,-1,-1,%,Chance,,",
    // Ribbon.
    "85,/ribbon/mode,/ribbon/mode,69,432,3,0,7,0,-1,63,59,0,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Mode,<arp_modes>,",
    "90,/ribbon/glide,/ribbon/glide,69,442,3,0,127,0,-1,63,59,16,14,-1,-1,-1,-1,1,0,-1,-1,-1,,Glide,,",
    "94,/ribbon/note_2,/ribbon/note2,69,450,3,0,127,0,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,,Note 2,,",
    "100,/ribbon/note_8,/ribbon/note8,69,462,3,0,127,0,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,,Note 8,,",
    // System.
    "101,/system/cv_source,/system/cvsource,28,-1,3,0,7,0,-1,63,76,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,GI,Cv "
    "Source,"
    "<arp_modes>,",
    "105,/system/overflow,/system/"
    "overflow,28,-1,3,0,1,0,-1,63,75,-1,14,-1,-1,-1,-1,5,0,-1,-1,-1,G,Overflow,,",
    // Oscillators.
    "106,/oscs-osc1/mode,/osc1/"
    "mode,0,76,3,0,1,0,-1,63,24,0,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Mode,Single|Wavescan,",
    "107,/oscs-osc1/type,/osc1/type,0,78,3,0,218,3,-1,63,25,-1,14,-1,-1,-1,-1,6,0,-1,-1,-1,,Type,<waves>,",
    "108,/oscs-osc1/semi,/osc1/semi,0,80,20,-36,36,0,-1,63,17,0,14,-1,-1,-1,-1,1,0,-1,-1,36,Z,Semi,,",
    "111,/oscs-osc1/wave_scan,/osc1/wavescan,0,86,10,10,80,10,-1,65,42,-1,14,0,8192,0,1024,1,2,-1,-1,-1,,"
    "Wave Scan,,",
    "112,/oscs-osc1/wave_1_solo,/osc1/"
    "wave1solo,0,-1,10,0,1,0,-1,63,27,0,14,-1,-1,-1,-1,5,0,-1,-1,-1,G,Solo,,",
    "113,/oscs-osc1/wave_1,/osc1/wave1,0,88,10,0,218,3,-1,63,96,-1,14,-1,-1,-1,-1,6,0,-1,-1,-1,N,Wave "
    "1,<waves>,",
    "115,/oscs-osc1/wave_2,/osc1/wave2,0,90,10,0,220,0,-1,63,97,-1,14,-1,-1,-1,-1,6,0,-1,-1,-1,N,Wave 2,"
    "Off|Silence|<waves>,",
    "131,/oscs-osc2/cent,/osc2/cent,1,110,22,-50,50,0,-1,65,2,-1,14,0,8192,-1,-1,1,0,-1,-1,50,Z,Cent,,",
    "149,/oscs-osc2/wave_8,/osc2/wave8,1,130,10,0,220,0,-1,63,111,-1,14,-1,-1,-1,-1,6,0,-1,-1,-1,N,Wave 8,"
    "Off|Silence|<waves>,",
    "150,/oscs-osc3/type,/osc3/type,2,132,3,0,218,3,-1,63,13,-1,14,-1,-1,-1,-1,6,0,-1,-1,-1,,Type,<waves>,",
    "151,/oscs-osc3/semi,/osc3/semi,2,134,20,-36,36,-12,-1,63,17,2,14,-1,-1,-1,-1,1,0,-1,-1,36,Z,Semi,,",
    "153,/oscs-osc3/key_track,/osc3/keytrack,2,138,10,0,200,100,-1,63,86,-1,14,0,200,-1,-1,1,0,-1,-1,-1,%,"
    "Key Track,,",
    // Mutants.
    "154,/mutants-mutant1/mode,/mutant1/mode,15,140,3,0,7,0,-1,63,33,0,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Mode,"
    "<mutant_modes>,",
    "156,/mutants-mutant1/source2,/mutant1/source2,15,-1,3,0,2,2,-1,63,34,0,14,-1,-1,-1,-1,3,0,-1,-1,-1,GLHI,"
    "Source,<source2_types>,",
    "173,/mutants-mutant2/ratio,/mutant2/"
    "ratio,16,158,3,0,1024,512,-1,65,45,-1,14,0,8192,0,1024,1,0,-1,-1,-1,,"
    "Ratio,,",
    "191,/mutants-mutant3/feedback,/mutant3/"
    "feedback,17,210,3,0,150,0,-1,64,39,-1,14,0,8192,0,1024,1,0,-1,-1,-1,%,"
    "Feedback,,",
    "206,/mutants-mutant4/depth,/mutant4/"
    "depth,18,220,3,0,1024,512,-1,64,22,-1,14,0,8192,0,1024,1,2,0,1280,-1,,"
    "Depth,,",
    "217,/mutants-mutant4/warp_8,/mutant4/"
    "warp8,18,258,3,0,1024,0,-1,64,127,-1,14,0,8192,0,1024,1,2,0,1280,-1,,"
    "Warp 8,,",
    // Ring modulator and noise.
    "218,/ring_noise/source_1,/ringnoise/"
    "source1,19,260,3,0,9,0,-1,63,38,0,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Source 1,"
    "Osc 1|Osc 2|Osc 3|Noise|Mutant 1|Mutant 2|Mutant 3|Mutant 4|Mod In 1|Mod in 2,",
    "221,/ring_noise/depth,/ringnoise/"
    "depth,19,264,3,0,1024,512,-1,64,3,-1,14,0,8192,0,1024,1,2,0,1280,-1,,Depth,,",
    // Mixer.
    "222,/mixer/solo,/mixer/solo,20,280,3,0,1,0,-1,63,37,-1,14,-1,-1,-1,-1,5,0,-1,-1,-1,,Solo,,",
    "223,/mixer/osc_1,/mixer/osc1,20,270,3,0,1024,1024,-1,64,7,-1,14,0,8192,0,1024,2,2,0,1280,-1,,Osc 1,,",
    "233,/mixer/noise_pan,/mixer/"
    "noisepan,20,296,3,-512,512,0,-1,64,14,-1,14,0,8192,0,1024,1,2,-640,640,512,Z,"
    "Noise Pan,,",
    "237,/mixer/ring_flt_route,/mixer/"
    "ringfltroute,20,300,3,0,100,0,-1,64,53,-1,14,0,8192,0,1024,8,4,-1,-1,-1,,"
    "Ring Flt Rt,,",
    // Filters.
    "238,/filters-filter1/type,/filter1/type,3,304,3,0,15,0,-1,63,40,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Type,"
    "LP Ldr12|LP Ldr24|LP Fat12|LP Fat24|LP Gate|LP MS20|HP MS20|LP 3-Ler|BP 3-Ler|HP 3-Ler|LP Stn12|BP "
    "Stn12|"
    "HP Stn12|LP 1 Pole|LP 8 Pole|Vowel,0-9 11-15 10/0-9 11-16",
    "239,/filters-filter1/routing,/filter1/routing,3,298,3,0,1,0,-1,63,44,-1,14,-1,-1,-1,-1,5,0,-1,-1,-1,,"
    "Routing,,",
    "244,/filters-filter1/keytrack,/filter1/"
    "keytrack,3,318,3,-200,200,100,-1,65,102,-1,14,0,8192,0,1024,1,0,-1,-1,"
    "200,Z%,Keytrack,,",
    "249,/filters-filter1/vel_env,/filter1/"
    "velenv,3,316,3,-512,512,0,-1,65,105,-1,14,0,8192,0,1024,1,2,-640,640,"
    "512,Z,Vel Env,,",
    "250,/filters-filter2/type,/filter2/type,4,468,3,0,1,0,-1,63,35,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Type,"
    "<filter2_types>,",
    "251,/filters-filter2/morph,/filter2/morph,4,328,3,0,128,128,-1,64,46,-1,14,0,8192,0,1024,1,2,0,1280,-1,,"
    "Morph,,",
    "257,/filters-filter2/lfo1_amt,/filter2/"
    "lfo1amt,4,336,3,-512,512,0,-1,65,98,-1,14,0,8192,0,1024,1,2,-640,640,"
    "512,Z,Lfo1 Amt,,",
    // Amplifier.
    "258,/amp/lfo2_amt,/amp/lfo2amt,21,342,3,-512,512,0,-1,65,100,-1,14,0,8192,0,1024,1,2,-640,640,512,Z,"
    "LFO2 Amt,,",
    "260,/amp/level,/amp/level,21,346,3,0,1024,512,-1,64,2,-1,14,0,8192,0,1024,1,2,0,1280,-1,,Level,,",
    // Envelopes.
    "265,/envs-env1/sustain,/env1/"
    "sustain,5,478,3,0,1024,1024,-1,65,32,-1,14,0,8192,0,1024,1,2,0,1280,-1,,Sustain,,",
    "269,/envs-env1/rel_curve,/env1/relcurve,5,492,3,-64,64,32,-1,63,122,-1,14,0,128,-1,-1,8,0,-1,-1,64,Z,"
    "Rel Curve,,",
    "270,/envs-env1/bpm_sync,/env1/bpmsync,5,482,3,0,1,0,-1,63,0,12,14,-1,-1,-1,-1,5,0,-1,-1,-1,,BPM Sync,,",
    "353,/envs-env5/delay,/env5/delay,9,596,3,0,127,0,-1,63,10,8,14,0,127,-1,-1,1,0,-1,-1,-1,,Delay,,",
    "354,/envs-env5/attack,/env5/attack,9,586,3,0,128,0,-1,65,21,-1,14,0,8192,0,1024,1,0,-1,-1,-1,,Attack,,",
    "367,/envs-env5/trig1,/env5/trig1,9,2376,3,0,11,1,-1,58,112,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Trig1,"
    "Off|Note On|LFO 1|LFO 2|LFO 3|LFO 4|LFO 5|Rbn On|Rbn Rel|Sus On|Mod in 1|Mod in 2,"
    "0 8 16 24 32 40 48 56 64 72 80 88/0-11",
    "371,/envs-env5/delay_sync,/env5/"
    "delaysync,9,-1,3,0,27,0,-1,63,10,24,14,-1,-1,-1,-1,6,0,-1,-1,-1,GLH,Delay,"
    "<sync_types>,",
    "372,/envs-env5/attack_sync,/env5/attacksync,9,-1,3,0,27,0,-1,67,21,-1,14,-1,-1,-1,-1,6,0,-1,-1,-1,GLH,"
    "Attack,<sync_types>,0 8 16 24 32 40 48 56 64 72 80 88 96 104 112 120 128 136 144 152 160 168 176 184 "
    "192 "
    "200 208 216/",
    // LFOs.
    "376,/lfos-lfo1/wave,/lfo1/wave,10,614,3,0,10,0,-1,63,4,0,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Wave,"
    "Sine|Tri|Saw Up|Saw Down|Square|Pulse 27%|Pulse 13%|S & H|Noise|Rand|Step,",
    "379,/lfos-lfo1/one_shot,/lfo1/oneshot,10,634,3,0,2,0,-1,63,4,20,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,One Shot,"
    "Off|On|Step,",
    "382,/lfos-lfo1/rate,/lfo1/rate,10,616,3,0,1024,449,-1,65,5,-1,14,0,8192,0,1024,1,0,-1,-1,-1,,Rate,,",
    "389,/lfos-lfo1/num_steps,/lfo1/numsteps,10,630,3,2,64,2,-1,63,4,7,14,2,64,-1,-1,8,0,-1,-1,-1,H,Steps,,",
    "390,/lfos-lfo1/step1,/lfo1/"
    "step1,10,636,3,-512,512,480,-1,58,16,-1,14,0,8192,0,1024,1,2,-640,640,512,HXMZ,"
    "Step1,,",
    "554,/lfos-lfo3/step9,/lfo3/step9,12,1990,3,-512,512,0,-1,75,0,-1,14,0,8192,0,1024,1,2,-640,640,512,HXMZ,"
    "Step9,,",
    "765,/lfos-lfo5/step64,/lfo5/"
    "step64,14,2324,3,-512,512,0,-1,76,55,-1,14,0,8192,0,1024,1,2,-640,640,512,HXMZ,"
    "Step64,,",
    // Macros and modulation.
    "766,/macro_1/pos,/m1/pos,29,1602,3,0,1024,0,-1,63,88,-1,14,0,1024,0,1024,8,2,0,1280,-1,,Pos,,",
    "767,/macro_1/name,/m1/name,29,1626,19,0,127,0,-1,-1,-1,-1,14,-1,-1,-1,-1,9,0,-1,-1,-1,XM,Name,,",
    "768,/macro_1/renamed,/m1/"
    "renamed,29,412,3,0,1023,256,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,RXM,Renamed,,",
    "769,/macro_1/button,/m1/button,29,1618,1,0,127,0,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,XM,Button,,",
    "771,/macro_1_t_1/button,/m1t1/"
    "button,29,1346,3,-512,512,0,-1,61,48,-1,14,0,8192,0,1024,8,2,-1280,1280,512,"
    "XMZ,Button Val,,",
    "860,/macro_3_t_5/depth,/m3t5/"
    "depth,31,1130,3,-512,512,0,-1,54,68,-1,14,0,8192,0,1024,8,2,-1280,1280,512,Z,"
    "Depth,,",
    "1057,/mod_1/key,/mod1/key,37,1026,3,0,127,0,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,XM,Key,,",
    "1180,/mod_32/depth,/mod32/depth,68,896,3,-512,512,0,-1,65,95,-1,14,0,8192,0,1024,1,2,-1280,1280,512,Z,"
    "Depth,,",
    "1182,/misc/extend,/misc/extend,70,466,3,0,127,2,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,,Extend,,",
    "1183,/misc/mixsolo,/misc/mixsolo,70,832,3,0,127,5,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,,Mixsolo,,",
    // FX.
    "1184,/pre/type,/fx/pre/type,22,348,3,0,9,0,-1,59,127,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Type,"
    "Bypass|Chorus|Flanger|Rotary|Phaser|Lo-Fi|Tremelo|EQ|Compress|Distort,0 8 16 24 32 40 48 56 64 72/0-9",
    "1186,/pre/param1,/fx/pre/param1,22,352,3,0,1024,0,-1,65,111,-1,14,0,8192,0,1024,1,0,-1,-1,-1,,Param1,,",
    "1191,/pre/dry_wet,/fx/pre/drywet,22,362,3,0,1024,512,-1,65,110,-1,14,0,8192,0,1024,1,2,0,1000,-1,%,"
    "Dry Wet,,",
    "1193,/del/type,/fx/del/type,24,364,3,0,4,0,-1,59,113,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Type,"
    "Mono|Stereo|Pan Delay|LRC Delay|Reverse,0 8 16 24 32 40 48 56 64 72/0-9",
    "1195,/del/bpm_sync,/fx/del/bpmsync,24,366,3,0,1,0,-1,59,112,-1,14,-1,-1,-1,-1,5,0,-1,-1,-1,,BPM Sync,,"
    "0 8/0-1",
    "1198,/del/wet_tone,/fx/del/wettone,24,374,3,-512,512,0,-1,65,119,-1,14,0,8192,0,1024,1,2,-640,640,512,Z,"
    "Wet Tone,,",
    "1206,/rev/tone,/fx/rev/"
    "tone,25,386,3,-640,640,-500,-1,65,122,-1,14,0,8192,0,1024,1,2,-640,640,640,Z,Tone,,",
    "1216,/post/sidechain,/fx/post/sc,23,-1,3,0,4,0,-1,60,115,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,GLHI,Sidechain,"
    "Off|BPM Duck|Tap|Mod In 1|Mod In 2,0 8 16 24 32 40 48 56 64 72/0-9",
    // Virtual macros.
    "1217,perf/vmacro/1,/vmacro/1,1024,-1,3,0,127,0,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,GXM,1,,",
    "1220,vmacros/vmacro_1::dest_a/dest,/vm1/desta/"
    "dest,1032,-1,3,0,0,0,-1,-1,-1,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,"
    "GXMI,Dest,None,",
    "1368,vmacros/vmacro_8::dest_d/depth,/vm8/destd/"
    "depth,1063,-1,3,0,127,127,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,"
    "-1,GXM,Depth,,",
    // Firmware 2.
    "1369,/arp/step_offset,/arp/stepoffset,26,2456,3,-32,32,0,-1,-1,-1,-1,14,-32,32,0,64,1,0,-1,-1,32,Z,"
    "Step Offset,,",
    "1377,/voice/mod_8,/voice/mod8,27,2410,3,-128,128,0,-1,113,8,-1,14,0,2048,0,256,1,0,-1,-1,128,Z,Mod "
    "8,,//in",
    "1378,/voice/sus_pedal,/voice/suspedal,27,2454,3,0,2,0,-1,113,0,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Sus "
    "Pedal,"
    "Sustain|Sosten|Mod Only,0 8 16/0-2/in",
    "1381,/oscs-osc3/bit_redux,/osc3/bitredux,2,2484,3,0,11,0,-1,63,64,2,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Bit "
    "Redux,"
    "Off|16|12|10|9|8|7|6|5|4|3|2,",
    "1386,/envs-env5/quantize,/env5/"
    "quantize,9,2468,3,0,8,0,-1,113,21,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Quantize,"
    "Off|257|129|65|33|17|9|5|3,0 8 16 24 32 40 48 56 64/0-8/in",
    "1387,/lfos-lfo1/quantize,/lfo1/"
    "quantize,10,2470,3,0,8,0,-1,113,22,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Quantize,"
    "Off|257|129|65|33|17|9|5|3,0 8 16 24 32 40 48 56 64/0-8/in",
    "1396,/lfos-lfo5/semi_lock,/lfo5/semilock,14,2334,3,0,1,0,-1,-1,-1,-1,14,-1,-1,-1,-1,5,0,-1,-1,-1,,Semi "
    "Lock,,",
};

// The rows that differ without firmware 2 (and without virtual macros, so no later rows).
const char* const first_table_rows[] = {
    "26,/patch/category,/patch/category,-1,4,1,0,127,7,-1,-1,-1,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,RX,Category,,",
    "35,/voice/glide,/voice/glide,27,48,3,0,1,0,-1,63,18,-1,14,-1,-1,-1,-1,5,0,-1,-1,-1,,Glide,,",
    "44,/voice/vib_amount,/voice/vibamount,27,42,3,0,12,2,-1,63,67,-1,14,-1,-1,-1,-1,1,0,-1,-1,-1,,Vib "
    "Amount,,",
    "76,/arp/octave,/arp/octave,26,814,3,0,3,0,-1,57,3,5,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Octave,1|2|3|4,1-4/"
    "1-4",
    "85,/ribbon/mode,/ribbon/mode,69,432,3,0,7,2,-1,63,59,0,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Mode,<arp_modes>,",
    "88,/ribbon/octave,/ribbon/octave,69,438,3,0,127,1,-1,63,59,2,14,-1,-1,-1,-1,1,0,-1,-1,-1,,Octave,,",
    "157,/mutants-mutant1/ratio,/mutant1/ratio,15,144,3,0,64,32,-1,65,44,-1,14,0,8192,0,1024,1,0,-1,-1,-1,,"
    "Ratio,,",
    "238,/filters-filter1/type,/filter1/type,3,304,3,0,15,0,-1,63,40,-1,14,-1,-1,-1,-1,3,0,-1,-1,-1,I,Type,"
    "LP Ldr12|LP Ldr24|LP Fat12|LP Fat24|LP Gate|LP MS20|HP MS20|LP 3-Ler|BP 3-Ler|HP 3-Ler|Vowel|LP Stn12|"
    "BP Stn12|HP Stn12|LP 1 Pole|LP 8 Pole,",
    "260,/amp/level,/amp/level,21,346,3,0,1024,512,-1,64,2,-1,14,0,8192,0,1024,1,2,0,1280,-1,,Level,,",
    "379,/lfos-lfo1/one_shot,/lfo1/oneshot,10,634,3,0,1,0,-1,63,4,20,14,-1,-1,-1,-1,5,0,-1,-1,-1,,One Shot,,",
    "390,/lfos-lfo1/step1,/lfo1/"
    "step1,10,636,3,-512,512,512,-1,58,16,-1,14,0,8192,0,1024,1,2,-640,640,512,HXMZ,"
    "Step1,,",
    "391,/lfos-lfo1/step2,/lfo1/"
    "step2,10,638,3,-512,512,-512,-1,58,17,-1,14,0,8192,0,1024,1,2,-640,640,512,HXMZ,"
    "Step2,,",
};

// Compares whole printed lines, so one changed field in a row is enough to fail it. It searches
// the full print instead of looking only at the row's own index, which means a line printed twice
// fails as well as a missing one. The tests pass either expected array with its std::size, as the
// rows arrive as a bare pointer.
void expect_rows(const juce::StringArray& lines, const char* const* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const juce::String row(rows[i]);
        // Counting goes on after the first match; stopping there would hide a duplicate.
        int found = 0;
        for (auto& line : lines)
            if (line == row)
                ++found;
        // The text before the first comma is the row's index, and the print has no heading line,
        // so the index also picks the line to show: a row starting "238," shows lines[238]. The
        // failure then puts the expected and the printed row side by side. An index past the end
        // gives an empty string from StringArray, not a bad access.
        EXPECT_EQ(found, 1) << row << "\nprinted: "
                            << lines[row.upToFirstOccurrenceOf(",", false, false).getIntValue()];
    }
}

/** The image bytes a row covers: one for the byte types, two for the word types and for rows
    with their own converters, the name field for the name. */
int image_width(const nep_midi::Parameter& p)
{
    // The converter is tested before the type, because a row with its own converter takes two
    // bytes whatever its value type says.
    if (p.sysex_write_hook)
        return 2;
    switch (p.value_type)
    {
    // These types fill one byte even where the table spaces the rows two apart: "/osc1/wave1" is
    // type 10 at offset 88 and "/osc1/wave2" follows at 90, so byte 89 belongs to neither.
    case 1:
    case 10:
    case 20:
        return 1;
    case 3:
    case 22:
        return 2;
    // The patch name starts at byte 5 and 5 + 17 = 22, which is exactly where "/patch/colour"
    // begins. A larger width here would report an overlap between the two.
    case 6:
        return 17;
    // The length comes from the row itself, so a longer macro name widens the range checked for
    // overlap without a change here.
    case 19:
        return p.sysex_len;
    // Zero marks a type this function does not know. The overlap test asserts a width above zero,
    // so a new value type that is stored in the image has to get a case here before that test
    // passes.
    default:
        return 0;
    }
}
} // namespace

// Uses the default table, which holds both the virtual macro rows (from index 1217) and the
// firmware 2 rows (from 1369). Because the expected rows begin with their index, inserting a row
// anywhere in the table shifts the ones after it and fails this test even if their contents are
// unchanged.
TEST(DeridParameterTable, RowsAsTheTableWritesThem)
{
    Derid_Table t;
    expect_rows(tonvane_test::csv_lines(t.params), firmware2_table_rows, std::size(firmware2_table_rows));
}

// Both constructor flags are off here: no firmware 2 and no virtual macros. The rows listed are
// ones whose range, default, kind or value list depends on the firmware, for instance
// "/voice/glide", which is a two-way switch here and a list of three in the full table.
TEST(DeridParameterTable, RowsWithoutFirmware2)
{
    Derid_Table t(false, false);
    const auto lines = tonvane_test::csv_lines(t.params);
    // 25 performance rows, 1159 synth rows and 33 FX rows make 1217 lines, indexes 0 to 1216. This
    // is why the first virtual macro has index 1217 in the full table. The print adds no heading
    // line, or the count would be one more.
    EXPECT_EQ(lines.size(), 25 + 1159 + 33);
    expect_rows(lines, first_table_rows, std::size(first_table_rows));
}

// Gives each image byte to the first row that covers it and fails when a second row claims it. Two
// rows on one byte would overwrite each other's value whenever a patch is stored.
TEST(DeridParameterTable, NoTwoRowsShareAnImageByte)
{
    // Both firmware variants are walked because value types and row sets differ between them.
    // Virtual macros stay on in both passes; they have no image offset, so they do not change the
    // expected count.
    for (bool os2 : { true, false })
    {
        Derid_Table t(os2, true);
        std::map<int, juce::String> owner;
        int rows_in_image = 0;
        for (auto& p : t.params.get_params())
        {
            // A negative offset means the row has no place in the image, as with "/voice/snap",
            // which exists only as an NRPN.
            if (p->sysex_offset < 0)
                continue;
            // Counted apart from the bytes, so that a row which loses its offset is noticed: it
            // could no longer collide with anything, and the byte check alone would still pass.
            ++rows_in_image;
            const int width = image_width(*p);
            // Fatal, since a width of zero would skip the loop below and let the row pass with
            // none of its bytes checked.
            ASSERT_GT(width, 0) << p->path << " type " << p->value_type;
            for (int b = p->sysex_offset; b < p->sysex_offset + width; ++b)
            {
                // The last byte allowed is 2785. Testing every byte and not just the offset
                // catches a two-byte row that starts at 2785 and runs over the end.
                EXPECT_LT(b, 2786) << p->path;
                // emplace leaves an existing entry alone, so on a clash the iterator still points
                // to the first owner and the message can name both rows.
                auto [it, fresh] = owner.emplace(b, p->path);
                EXPECT_TRUE(fresh) << "byte " << b << ": " << it->second << " and " << p->path;
            }
        }
        // 5 patch, 26 voice, 15 arpeggiator, 16 ribbon, 32 oscillator, 60 mutant, 4 ring and noise,
        // 16 mixer, 20 filter, 3 amplifier, 90 envelope, 375 LFO, 288 macro, 128 modulation, 2 misc
        // and 31 FX rows; firmware 2 adds 28.
        EXPECT_EQ(rows_in_image, (os2 ? 28 : 0) + 5 + 26 + 15 + 16 + 32 + 60 + 4 + 16 + 20 + 3 + 90 + 375 +
                                     288 + 128 + 2 + 31)
            << os2;
    }
}

// An NRPN row is identified by three numbers: the parameter MSB and LSB and, where used, a fixed
// data-entry MSB. Several rows may share the first two, so the key needs all three. If two rows
// shared the whole key, an incoming message could not be assigned to one of them.
TEST(DeridParameterTable, NoTwoRowsShareAnNrpn)
{
    Derid_Table t;
    std::map<std::tuple<int, int, int>, juce::String> owner;
    int rows_with_nrpn = 0;
    for (auto& p : t.params.get_params())
    {
        // -1 in nrpn means the row has no NRPN. Its LSB must then be -1 too, so that no row is
        // left with half a number.
        if (p->nrpn == -1)
        {
            EXPECT_EQ(p->nrpn_ext, -1) << p->path;
            continue;
        }
        ++rows_with_nrpn;
        EXPECT_TRUE(p->fourteen_bit) << p->path; // two data bytes, always
        // "/arp/on" is 57:3 with 0 and "/arp/taptrig" is 57:3 with 8: they differ only in the
        // third part. Rows that do not fix the data-entry MSB hold -1 there.
        auto [it, fresh] = owner.emplace(std::make_tuple(p->nrpn, p->nrpn_ext, p->nrpn_ext2), p->path);
        EXPECT_TRUE(fresh) << p->nrpn << ":" << p->nrpn_ext << " d" << p->nrpn_ext2 << ": " << it->second
                           << " and " << p->path;
    }
    // Guards against a table that has lost its numbers: with every row skipped above, the
    // uniqueness check would pass without testing anything.
    EXPECT_GT(rows_with_nrpn, 200);
}

// Counts the rows by ui_section and compares the complete map, so a row moved to another section,
// or to a section not listed here, fails just as a missing row does.
TEST(DeridParameterTable, RowsPerSection)
{
    Derid_Table t;
    std::map<int, int> count;
    // operator[] creates a missing entry with zero, so the first row of a section counts as one.
    for (auto& p : t.params.get_params())
        ++count[p->ui_section];

    // In the sums, the second term is the rows that firmware 2 adds, except under -1, where it is
    // the five patch rows that join the 25 performance rows because they have no section of their
    // own.
    std::map<int, int> expected{
        { -1, 25 + 5 }, // performance and patch rows
        { 27, 40 + 9 }, // voice, and firmware 2's modulation and pedal rows
        { 26, 15 + 1 }, // arpeggiator and its step offset
        { 69, 16 },     // ribbon
        { 28, 5 },      // system
        { 0, 22 + 1 },  // oscillator 1 and its bit reduction
        { 1, 22 + 1 },  // oscillator 2
        { 2, 4 + 1 },   // oscillator 3
        { 15, 16 },     // mutants
        { 16, 16 },     { 17, 16 }, { 18, 16 }, { 19, 4 }, // ring and noise
        { 20, 16 },                                        // mixer
        { 3, 12 },                                         // filter 1
        { 4, 8 },                                          // filter 2
        { 21, 3 },                                         // amplifier
        { 70, 2 },                                         // misc
        { 22, 9 },      { 23, 9 },  { 24, 8 },  { 25, 7 }, // pre-FX, post-FX, delay, reverb
    };
    // Envelopes 1 to 5 are sections 5 to 9 and LFOs 1 to 5 are sections 10 to 14. An LFO's 78 rows
    // are 14 settings and 64 steps: LFO 1 starts at index 376 and its first step is 376 + 14 =
    // 390.
    for (int k = 1; k <= 5; ++k)
    {
        expected[4 + k] = 23 + 1; // envelope and its quantize
        expected[9 + k] = 78 + 2; // LFO and its quantize and semitone lock
    }
    // Macros 1 to 8 take sections 29 to 36. Each has four rows of its own and eight targets of
    // four rows, 36 in all; the targets count towards their macro's section, as "/m3t5/depth" in
    // section 31 shows.
    for (int n = 1; n <= 8; ++n)
        expected[28 + n] = 4 + 8 * 4; // macro and its targets
    // Slots 1 to 32 take sections 37 to 68, right after the macros and right before the ribbon at
    // 69.
    for (int n = 1; n <= 32; ++n)
        expected[36 + n] = 4; // modulation slot
    // Virtual macros 1 to 8 have three rows each in sections 1024 to 1031. Their four destinations
    // get a section apiece from 1032 on: macro 8, destination d is 1032 + 4 * 7 + 3 = 1063.
    for (int m = 1; m <= 8; ++m)
    {
        expected[1023 + m] = 3;
        for (int j = 0; j < 4; ++j)
            expected[1032 + 4 * (m - 1) + j] = 4;
    }
    EXPECT_EQ(count, expected);
    // The 1217 rows of the small table, 8 * 3 + 32 * 4 = 152 virtual macro rows and 28 firmware 2
    // rows. A new row changes this total as well as its section's entry above.
    EXPECT_EQ(t.params.get_num_params(), 1397);
}

// Counts by the section name in path_2, not by the section number, and so checks the grouping
// independently of RowsPerSection. The small table is used so that neither the firmware 2 rows nor
// the virtual macros enter the counts.
TEST(DeridParameterTable, RowsPerTableSection)
{
    Derid_Table t(false, false);
    std::map<juce::String, int> count;
    // Starts after the 25 performance rows, which belong to no synth section; the remaining 1192
    // rows are shared out among the names below.
    for (int i = 25; i < t.params.get_num_params(); ++i)
    {
        // The part after the hyphen names one unit of a group, so "oscs-osc1" and "oscs-osc2" both
        // count as "oscs". A name without a hyphen is kept whole.
        auto section = t.params.get_param(i)->path_2.upToFirstOccurrenceOf("-", false, false);
        // Macro and modulation sections carry their number after an underscore instead. "macro_1"
        // and its target section "macro_1_t_1" both become "macro", and "mod_32" becomes "mod".
        // "ring_noise" matches neither prefix and keeps its underscore.
        for (auto* numbered : { "macro_", "mod_" })
            if (section.startsWith(numbered))
                section = juce::String(numbered).dropLastCharacters(1);
        ++count[section];
    }
    // Groups add up over their units: 5 envelopes of 23 rows give 115, 5 LFOs of 78 give 390, and
    // 8 macros give 32 rows of their own plus 8 * 8 * 4 = 256 target rows.
    const std::map<juce::String, int> expected{
        { "patch", 5 }, { "voice", 40 },   { "arp", 15 },       { "ribbon", 16 },      { "system", 5 },
        { "oscs", 48 }, { "mutants", 64 }, { "ring_noise", 4 }, { "mixer", 16 },       { "filters", 20 },
        { "amp", 3 },   { "envs", 115 },   { "lfos", 390 },     { "macro", 32 + 256 }, { "mod", 128 },
        { "misc", 2 },  { "pre", 9 },      { "del", 8 },        { "rev", 7 },          { "post", 9 },
    };
    EXPECT_EQ(count, expected);
}

// The row stores 0 to 11 but the synth counts keys from 1, so the conversion has to add one on the
// way out and take it off on the way in, for MIDI and for the image alike.
TEST(DeridParameterTable, KeyLockSendsTheKeyNumberFromOne)
{
    Derid_Table t;
    auto& key = *t.get("/voice/keylock");
    // NRPN 63:82 with data-entry MSB 0 and the MIDI number in the low seven bits.
    EXPECT_EQ(key.nrpn, 63);
    EXPECT_EQ(key.nrpn_ext, 82);
    EXPECT_EQ(key.nrpn_ext2, 0);
    // The mask keeps the seven bits of the data-entry LSB, which is where the key number goes; the
    // MSB is already fixed by nrpn_ext2.
    EXPECT_EQ(key.get_midi_val(0, false, false) & 0x7f, 1);
    EXPECT_EQ(key.get_midi_val(0, true, true), 1); // image byte 56
    // The top of the range: value 11 is the twelfth key and goes out as 12. An offset lost in only
    // one direction would show here or in the reverse check below.
    EXPECT_EQ(key.get_midi_val(11, false, false), 12);
    EXPECT_EQ(key.get_val_from_midi(12, false), 11);
    EXPECT_EQ(key.get_val_from_midi(1, true), 0);
    EXPECT_EQ(key.value_texts[0], "C");
}

// The value list, the MIDI numbers and the image numbers of this row run in different orders. The
// MIDI list reads 0-9, 11-15, 10 and the image list 0-9, 11-16, and a value is a position in
// either. Position 15 is thus 10 by MIDI and 16 in the image, so neither list can stand in for the
// other.
TEST(DeridParameterTable, Filter1TypeNumbers)
{
    Derid_Table t;
    auto& type = *t.get("/filter1/type");
    // Fatal checks of the two positions used below: if the texts were reordered, the numbers that
    // follow would be about other filter types.
    ASSERT_EQ(type.value_texts[15], "Vowel");
    ASSERT_EQ(type.value_texts[10], "LP Stn12");
    EXPECT_EQ(type.get_midi_val(15, false, false), 10); // "Vowel" goes out as 10
    EXPECT_EQ(type.get_midi_val(15, true, true), 16);   // and into the image as 16
    EXPECT_EQ(type.get_midi_val(10, false, false), 11); // "LP Stn12" is 11 on both sides
    EXPECT_EQ(type.get_midi_val(10, true, true), 11);
    EXPECT_EQ(type.get_val_from_midi(10, false), 15); // an incoming 10 selects "Vowel"
    EXPECT_EQ(type.get_val_from_midi(11, false), 10);
    // An image number is found in the image list; its position is the value.
    EXPECT_EQ(type.sysex_vals.indexOf(16), 15);
    EXPECT_EQ(type.sysex_vals.indexOf(11), 10);

    // Without firmware 2 "Vowel" sits at position 10 and the row has no number lists, so value,
    // MIDI number and image number are all 10. The same position means "LP Stn12" in the full
    // table, which is why the row depends on the firmware.
    Derid_Table before(false, false);
    auto& old = *before.get("/filter1/type");
    ASSERT_EQ(old.value_texts[10], "Vowel");
    EXPECT_EQ(old.get_midi_val(10, false, false), 10);
    EXPECT_EQ(old.get_midi_val(10, true, true), 10);
    EXPECT_EQ(old.get_val_from_midi(10, true), 10);
}

// Checks the linear scaling from a row's own range to its MIDI range and its image range. For -512
// to 512 onto 0 to 8192, value 0 becomes (0 + 512) * 8 = 4096, and onto 0 to 1024 it becomes 512.
// Both ends must land exactly on the ends of the target range.
TEST(DeridParameterTable, ScaledRows)
{
    Derid_Table t;
    // "/filter2/morph" has only 129 values, so each step is 64 in MIDI and 8 in the image: 64
    // gives 4096 and 512. "/osc1/wavescan" starts at 10, which must map to 0. "/arp/tempo" has the
    // same range on both sides and passes through unchanged.
    struct
    {
        const char* name;
        int value, midi, image;
    } cases[] = {
        { "/filter1/env1amt", -512, 0, 0 },      { "/filter1/env1amt", 0, 4096, 512 },
        { "/filter1/env1amt", 512, 8192, 1024 }, { "/mixer/osc2pan", -512, 0, 0 },
        { "/filter2/morph", 128, 8192, 1024 },   { "/filter2/morph", 64, 4096, 512 },
        { "/filter1/cutoff", 1024, 8192, 1024 }, { "/mutant1/feedback", 150, 8192, 1024 },
        { "/osc1/wavescan", 10, 0, 0 },          { "/osc1/wavescan", 80, 8192, 1024 },
        { "/voice/density", 8, 8, 8 },           { "/arp/tempo", 1200, 1200, 1200 },
    };
    for (auto& c : cases)
    {
        auto* p = t.get(c.name);
        // Fatal, so that a misspelt or renamed row ends the test with its name instead of a null
        // access on the next line.
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->get_midi_val(c.value, false, false), c.midi) << c.name << " " << c.value;
        // With both flags true the same call gives the number stored in the image instead of the
        // one sent by MIDI.
        EXPECT_EQ(p->get_midi_val(c.value, true, true), c.image) << c.name << " " << c.value;
    }
}

TEST(DeridParameterTable, VoiceModRowsReadBackTheNumbersTheySend)
{
    // -128..128 onto MIDI 0..2048 (eight steps a value) and onto the image's 0..256.
    Derid_Table t;
    // The values next to zero are there because a sign or rounding slip shows first around the
    // centre: -1 is (-1 + 128) * 8 = 1016 and 1 is (1 + 128) * 8 = 1032.
    struct
    {
        int value, midi, image;
    } cases[] = {
        { -128, 0, 0 }, { -64, 512, 64 }, { -1, 1016, 127 }, { 0, 1024, 128 }, { 1, 1032, 129 }, { 128, 2048, 256 },
    };
    for (int i = 1; i <= 8; ++i)
    {
        auto* p = t.get("/voice/mod" + juce::String(i));
        ASSERT_NE(p, nullptr) << i;
        for (auto& c : cases)
        {
            SCOPED_TRACE(juce::String(i) + ": " + juce::String(c.value));
            EXPECT_EQ(p->get_midi_val(c.value, false, false), c.midi);
            // The reverse call is fed the expected number, not the result of the line before, so a
            // fault in sending cannot cancel out the same fault in reading.
            EXPECT_EQ(p->get_val_from_midi(c.midi, false), c.value);
            EXPECT_EQ(p->get_midi_val(c.value, true, true), c.image);
            EXPECT_EQ(p->get_val_from_midi(c.image, true), c.value);
        }
    }
}

// Extends the round trip to the whole table. A value that came back changed would make a control
// move by itself when the synth echoes what was just sent.
TEST(DeridParameterTable, RowsWithAWideEnoughMidiRangeReadBackEveryValueTheySend)
{
    // A row without a value list whose MIDI form has a number for every value: a value sent and
    // read back (the synth's echo, the engine's store after a send) is the value again.
    Derid_Table t;
    int checked = 0;
    for (auto& p : t.params.get_params())
    {
        // Leaves out rows that cannot be sent (neither controller nor NRPN), rows with a number
        // list, rows with no MIDI range (-1) and rows whose MIDI range is narrower than their own,
        // where several values must share a number. Equal spans stay in: "/arp/swing" is 50 to 75
        // on both sides.
        if (p == nullptr || (p->cc == -1 && p->nrpn == -1) || !p->vals.isEmpty() || p->midi_min == -1 ||
            p->midi_max == -1 || p->midi_max - p->midi_min < p->max - p->min)
            continue;
        ++checked;
        // Both ends are included. Every value is tried because steps need not be whole:
        // "/osc1/wavescan" spreads 70 steps over 8192, about 117.03 each, so reading back depends
        // on the rounding at every value.
        for (int v = p->min; v <= p->max; ++v)
        {
            const int midi = p->get_midi_val(v, false, false);
            // Fatal, so a broken row reports its first wrong value and not thousands of them.
            ASSERT_EQ(p->get_val_from_midi(midi, false), v) << p->name << " sends " << v << " as " << midi;
        }
    }
    // Keeps the skip condition honest: if it came to exclude nearly everything, the loop would
    // pass without having tested much.
    EXPECT_GT(checked, 100);
}

TEST(DeridParameterTable, OscillatorExamples)
{
    Derid_Table t(false, false);
    // Oscillator 3: four rows at 132..138, its type on NRPN 63:13, semitones down an octave.
    const auto osc3 = t.params.get_parameters_for_prefix("/osc3");
    // Fatal, because the loop below indexes four entries. Four is the count without firmware 2,
    // which adds the bit reduction row to this oscillator.
    ASSERT_EQ(osc3.size(), 4);
    const char* names[] = { "/osc3/type", "/osc3/semi", "/osc3/cent", "/osc3/keytrack" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(osc3[i]->name, names[i]);
        // The rows must come back in table order, each two bytes after the last: 132, 134, 136 and
        // 138.
        EXPECT_EQ(osc3[i]->sysex_offset, 132 + 2 * i);
    }
    EXPECT_EQ(osc3[0]->nrpn_ext, 13);
    EXPECT_EQ(osc3[1]->def_val, -12);

    // Wave 1 offers the waves directly; waves 2..8 offer "Off" and "Silence" first.
    auto& wave1 = *t.get("/osc1/wave1");
    auto& wave2 = *t.get("/osc1/wave2");
    // One text for each value from 0 to 218. The other wave rows run to 220, hence their 221
    // texts.
    EXPECT_EQ(wave1.value_texts.size(), 219);
    EXPECT_EQ(wave1.value_texts[0], "Sine");
    EXPECT_EQ(wave2.value_texts.size(), 221);
    EXPECT_EQ(wave2.value_texts[0], "Off");
    EXPECT_EQ(wave2.value_texts[1], "Silence");
    // The two extra entries shift the waves, so a wave's value in waves 2 to 8 is its wave 1 value
    // plus 2: "Sine" is 0 there and 2 here. Copying a value from one kind of row to the other
    // without that shift picks a different wave.
    EXPECT_EQ(wave2.value_texts[2], "Sine");
    EXPECT_EQ(wave2.grid_cells[0], 10);
    EXPECT_EQ(wave2.grid_cells[1], 12);

    auto& type = *t.get("/osc2/type");
    EXPECT_EQ(type.grid_cells[0], 10);
    EXPECT_EQ(type.grid_cells[2], 65);
    EXPECT_FALSE(type.grid_flags[1]);
    EXPECT_EQ(t.get("/voice/poly")->caption_width, 65);

    // The eight solo rows share NRPN 63:27 and differ in the data-entry MSB; none is in the patch.
    for (int k = 1; k <= 8; ++k)
    {
        auto& solo = *t.get("/osc1/wave" + juce::String(k) + "solo");
        EXPECT_EQ(solo.nrpn, 63);
        EXPECT_EQ(solo.nrpn_ext, 27);
        // The MSB counts from zero: wave 1's solo is 0 and wave 8's is 7. It is the only part of
        // the number that tells the eight rows apart.
        EXPECT_EQ(solo.nrpn_ext2, k - 1);
        EXPECT_EQ(solo.sysex_offset, -1);
        EXPECT_TRUE(solo.not_in_patch);
        EXPECT_EQ(solo.label, "Solo");
    }
}

// Spot checks of rows that depart from the pattern of their section: stored but not sent, sent but
// not stored, labelled by hand, or placed in an order the table has to keep.
TEST(DeridParameterTable, SectionExamples)
{
    Derid_Table t(false, false);
    // The first rows, none with an NRPN.
    const char* first[] = { "/patch/id", "/patch/category", "/patch/name", "/patch/colour", "/patch/tempo" };
    for (int i = 0; i < 5; ++i)
    {
        // The patch rows follow the 25 performance rows, so index 25 is "/patch/id" and 29 is
        // "/patch/tempo".
        EXPECT_EQ(t.params.get_param(25 + i)->path, first[i]);
        EXPECT_EQ(t.params.get_param(25 + i)->nrpn, -1);
    }

    // The scale row and the snap row are opposites: scale has image bytes but no NRPN, so it
    // travels only with a whole patch, while snap has an NRPN but no image bytes.
    auto& scale = *t.get("/voice/scale");
    EXPECT_EQ(scale.sysex_offset, 58);
    EXPECT_EQ(scale.nrpn, -1);
    auto& snap = *t.get("/voice/snap");
    EXPECT_EQ(snap.sysex_offset, -1);
    EXPECT_EQ(snap.nrpn_ext, 53);
    EXPECT_TRUE(snap.not_in_patch);
    EXPECT_FALSE(snap.load_with_patch);

    auto& on = *t.get("/arp/on");
    auto& tap = *t.get("/arp/taptrig");
    // Both switches go out on one parameter number and are told apart by the data-entry MSB, 0
    // against 8. Comparing the pairs directly keeps this test right if the shared number ever
    // changes.
    EXPECT_EQ(std::make_pair(on.nrpn, on.nrpn_ext), std::make_pair(tap.nrpn, tap.nrpn_ext));
    EXPECT_EQ(on.nrpn_ext2, 0);
    EXPECT_EQ(tap.nrpn_ext2, 8);

    const auto& arp_modes = t.get("/arp/mode")->value_texts;
    // Three rows in different sections offer the same modes. Comparing the whole lists makes an
    // edit to just one of them fail.
    EXPECT_EQ(t.get("/ribbon/mode")->value_texts, arp_modes);
    EXPECT_EQ(t.get("/system/cvsource")->value_texts, arp_modes);

    auto& source2 = *t.get("/mutant1/source2");
    EXPECT_EQ(source2.sysex_offset, -1);
    EXPECT_TRUE(source2.hidden);
    EXPECT_TRUE(source2.not_in_patch);
    // Being outside the patch image and being loaded with a patch are separate flags. This row has
    // both set, while "/voice/snap" is also outside the image but is not loaded with a patch.
    EXPECT_TRUE(source2.load_with_patch);
    EXPECT_EQ(source2.label, "Source");

    // Only oscillator 1 starts at full level; the noise rows come before the ring rows.
    EXPECT_EQ(t.get("/mixer/osc1")->def_val, 1024);
    for (auto* name : { "/mixer/osc2", "/mixer/osc3", "/mixer/noise", "/mixer/ring" })
        EXPECT_EQ(t.get(name)->def_val, 0) << name;
    // Compares positions only, so rows may be added before or between these two without breaking
    // it.
    EXPECT_LT(t.get("/mixer/noisefltroute")->index, t.get("/mixer/ring")->index);
    EXPECT_EQ(t.get("/mixer/osc1fltroute")->label, "Osc 1 Flt Rt");
    EXPECT_EQ(t.get("/mixer/noisefltroute")->label, "Noise Flt Rt");

    // The filter 1 routing rows come between its type and drive rows.
    EXPECT_EQ(t.get("/filter1/routing")->index, t.get("/filter1/type")->index + 1);
    // Together with the check above, this fixes the route row directly before the drive row; a row
    // put between them would fail here.
    EXPECT_EQ(t.get("/filter1/drive")->index, t.get("/filter1/driveroute")->index + 1);
    // These rows are two-way switches, and the two texts name their states in value order: 0 is
    // "Ser" and 1 is "Par".
    EXPECT_EQ(t.get("/filter1/routing")->extra_texts, juce::StringArray("Ser", "Par"));
    EXPECT_EQ(t.get("/filter1/driveroute")->extra_texts, juce::StringArray("Pre", "Post"));
    // The capitals are part of the label: this row reads "LFO2 Amt", while filter 2's own LFO row
    // is printed as "Lfo1 Amt".
    EXPECT_EQ(t.get("/amp/lfo2amt")->label, "LFO2 Amt");
}

// Checks the settings that the synth rows share and that do not appear one by one in the printed
// rows, such as part, port and channel slot. A setting left over from another group of rows would
// show up here.
TEST(DeridParameterTable, BuilderContextOfTheSynthRows)
{
    Derid_Table t;
    // Indexes 25 to 1183: the performance rows before them and the FX, virtual macro and firmware
    // 2 rows after them are not covered.
    for (int i = 25; i < 25 + 1159; ++i)
    {
        const auto& p = *t.params.get_param(i);
        // Names the row in every failure below; without it the message would give only the
        // differing numbers for one of 1159 rows.
        SCOPED_TRACE(p.path.toStdString());
        EXPECT_EQ(p.part, 1);
        EXPECT_EQ(p.instance, 0);
        EXPECT_EQ(p.port, 0);
        EXPECT_EQ(p.ch_slot, 0);
        EXPECT_EQ(p.colour_index, 0);
        EXPECT_EQ(p.value_box_width, p.value_box_left ? 15 : 50); // a box left of the slider sets its own
        EXPECT_TRUE(p.fourteen_bit);
        EXPECT_TRUE(p.host_exposed);
        EXPECT_EQ(p.part_prefix, "");
    }
}
