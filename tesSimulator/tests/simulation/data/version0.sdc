<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="9">
<TesDescription class_id="0" tracking_level="0" version="0">
	<ModelName>receptor.dbf</ModelName>
	<GeometryName>one_cell.geo</GeometryName>
	<InitialConditions class_id="1" tracking_level="0" version="0">
		<count>1</count>
		<item_version>0</item_version>
		<item class_id="2" tracking_level="0" version="0">
			<Complex>EGF</Complex>
			<CellId>6f1c2b7a-0d4e-4c3b-9a58-2e7d1f0b3c49</CellId>
			<RegionId>0A9D4E72-3C1B-4F85-A6E2-7B0C5D8F4A13</RegionId>
			<Organelle>1</Organelle>
			<Concentration>2.5e-006</Concentration>
			<pore>0</pore>
			<import>1</import>
		</item>
	</InitialConditions>
	<ThePottsParameters class_id="3" tracking_level="0" version="0">
		<areaConservation>2</areaConservation>
		<volumeConservation>3</volumeConservation>
		<coherence>0.5</coherence>
		<morphologyStepSize>5</morphologyStepSize>
		<surfaceFraction>0.20000000000000001</surfaceFraction>
		<theRedistributionType>3</theRedistributionType>
		<BindingTerms class_id="4" tracking_level="0" version="0">
			<count>1</count>
			<item_version>0</item_version>
			<item class_id="5" tracking_level="0" version="0">
				<molecules>
					<count>2</count>
					<item>EGFR</item>
					<item>EGFR</item>
				</molecules>
				<components>
					<count>2</count>
					<item>0</item>
					<item>0</item>
				</components>
				<componentName>
					<count>2</count>
					<item>ext</item>
					<item>ext</item>
				</componentName>
				<sites>
					<count>2</count>
					<item>1</item>
					<item>1</item>
				</sites>
				<siteName>
					<count>2</count>
					<item>D</item>
					<item>D</item>
				</siteName>
				<strength>-1.5</strength>
			</item>
		</BindingTerms>
		<doPottsUpdate>0</doPottsUpdate>
	</ThePottsParameters>
	<maxComplexSize>4</maxComplexSize>
</TesDescription>
</boost_serialization>
